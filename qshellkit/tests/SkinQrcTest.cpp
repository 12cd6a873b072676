// The resource bundle res/kwapp.rcc: built by rcc from fixture images, it is where the palette
// takes its images from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "SkinInstallation.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace {

// "pix" uses a backslash path and "disk" a forward-slash one. The backslash comes out as "/" in
// the expected url(:/res/QMod/pix.png).
const char* const kPalette = R"(<P><QZPALETTE>
<BITMAPS><BITMAP NAME="pix" PATH="res\QMod\pix.png"/><BITMAP NAME="disk" PATH="res/QMod/disk.png"/></BITMAPS>
</QZPALETTE></P>)";

// Packs res/QMod/pix.png (3 x 2 pixels) into the installation's res/kwapp.rcc with rcc.
void buildBundle(const CSkinInstallation& install) {
  testsupport::CTempFolder folder("skin-qrc");
  const QString source = QString::fromStdString(folder.Native());
  QDir().mkpath(source + "/res/QMod");
  QImage image(3, 2, QImage::Format_ARGB32);
  // Both corners differ from the black middle pixels, so the two corner values in describe show
  // that the right image was read, the right way up.
  const QRgb pixels[] = {0xff112233, 0xff000000, 0xff000000, 0xff000000, 0xff000000, 0xff445566};
  // Row-major order: i % 3 is the column and i / 3 the row, so the last entry lands at (2, 1).
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, pixels[i]);
  ASSERT_TRUE(image.save(source + "/res/QMod/pix.png"));
  QFile qrc(source + "/kwapp.qrc");
  ASSERT_TRUE(qrc.open(QIODevice::WriteOnly));
  // The "/" prefix gives the file the resource path :/res/QMod/pix.png, the path the palette asks
  // for.
  qrc.write("<RCC><qresource prefix=\"/\"><file>res/QMod/pix.png</file></qresource></RCC>\n");
  qrc.close();
  // rcc writes into res, so the folder has to exist first.
  QDir().mkpath(install.pathOf("res"));
  testsupport::ChildOptions options;
  options.workingFolder = folder.Native();
  options.readErrors = true;
  // Run in the source folder so that the relative file path in kwapp.qrc resolves; --binary writes
  // a bundle that is registered at run time.
  const testsupport::RunResult rcc = testsupport::RunProgram(
      SKIN_RCC, {"--binary", "kwapp.qrc", "-o", install.pathOf("res/kwapp.rcc").toStdString()}, options);
  ASSERT_EQ(rcc.code, 0) << rcc.errors;
}

TEST(SkinQrc, ImagesComeFromTheBundleBuiltByRcc) {
  CSkinInstallation install;
  install.writeText("config/palette.xml", kPalette);
  install.writeText("Qss/i.qss", "a{image:$image(pix)$;}");
  buildBundle(install);
  // An empty disk.png on disk that is not in the bundle: in qrc mode its image comes out null,
  // since images are read only from the bundle.
  install.write("res/QMod/disk.png", QByteArray());  // on disk only: not what qrc mode reads
  ExpectSteps(install, {
                           {{"qrc"}, "1"},
                           {{"imagePath", "0", "pix"}, "url(:/res/QMod/pix.png)"},
                           {{"image", "0", "pix"}, "3x2 #ff112233 #ff445566"},
                           {{"image", "0", "disk"}, "null"},
                           {{"qss", "0", "i.qss"}, "a{image:url(:/res/QMod/pix.png);}"},
                           {{"loadImage", ":/res/QMod/pix.png"}, "3x2 #ff112233 #ff445566"},
                       });
}

TEST(SkinQrc, ABrokenBundleIsReportedAndItsImagesAreNull) {
  CSkinInstallation install;
  install.writeText("config/palette.xml", kPalette);
  // A file that exists but is not a bundle still switches qrc mode on, because its presence alone
  // decides the mode. Its images are null, and the failed registration is written to stderr with
  // the bundle's path.
  install.write("res/kwapp.rcc", "not a bundle");
  const ProbeRun run = ExpectSteps(install, {
                                                {{"qrc"}, "1"},
                                                {{"image", "0", "pix"}, "null"},
                                            });
  EXPECT_TRUE(run.errors.contains("cannot register the resource bundle APP/res/kwapp.rcc")) << run.errors.toStdString();
}

}  // namespace
