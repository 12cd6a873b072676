// A real widget styled through the preprocessor, grabbed on the offscreen platform.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "SkinInstallation.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

TEST(SkinWidget, AStylesheetColourPlaceholderPaintsThePaletteColour) {
  CSkinInstallation install;
  install.writeText("config/palette.xml", R"(<P><QZPALETTE><COLORES>
<COLOR NAME="blue" R="30" G="144" B="255"/><COLOR NAME="ink" R="255" G="255" B="255"/></COLORES>
<APP_MAP><COLORES><COLOR KEY="swatch.back" VALUE="blue"/><COLOR KEY="swatch.text" VALUE="ink"/></COLORES></APP_MAP>
</QZPALETTE></P>)");
  // The widget named "swatch" takes the background key, which maps to colour 30,144,255.
  install.writeText("Qss/swatch.qss",
                    "QWidget#swatch { background-color: $color(swatch.back)$; }\n"
                    "QLabel { color: $color(swatch.text)$; }\n");
  const QString png = testsupport::OutputFolder("qshellkit") + "/skin-swatch.png";
  QFile::remove(png);
  // The grab step answers with the colour it reads back as #AARRGGBB: 30, 144 and 255 are 0x1e,
  // 0x90 and 0xff, hence "#ff1e90ff".
  ExpectSteps(install, {{{"grab", "0", "swatch.qss", "swatch", png}, "#ff1e90ff"}});
  const QImage saved(png);
  ASSERT_FALSE(saved.isNull());
  // The saved file must hold the same opaque colour at (2,2), inside the background.
  EXPECT_EQ(saved.pixel(2, 2), 0xff1e90ffu);
}

}  // namespace
