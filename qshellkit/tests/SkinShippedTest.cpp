// The starting skin as the build lays it into build/bin: every skin of both application kinds
// resolves every placeholder of its stylesheets, and its images come from res/kwapp.rcc.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include "SkinInstallation.h"

namespace {

// Copies the config, tradeConfig and Qss folders and the bundle from the build's bin folder into
// the installation.
void copySkin(const CSkinInstallation& install) {
  for (const char* part : {"config", "tradeConfig", "Qss", "res/kwapp.rcc"}) install.copyFromBin(part);
}

// Problems of a finished stylesheet: placeholders left, values that came out empty.
QStringList problemsOf(const QString& sheet) {
  // Each check adds one label, so an empty list means the sheet passed. ":\s*;" catches a property
  // with nothing between its colon and semicolon, such as "color: ;".
  QStringList problems;
  if (sheet.isEmpty()) problems << "empty";
  if (sheet.contains('$')) problems << "a placeholder is left";
  if (sheet.contains(QRegularExpression(":\\s*;"))) problems << "an empty value";
  if (sheet.contains("url()")) problems << "an empty url";
  return problems;
}

// Turns describe's "r,g,b,a" into grab's "#aarrggbb", so "255,0,0,255" becomes "#ffff0000".
// Anything without four parts, "null" for instance, comes back unchanged and fails the comparison.
QString argbOf(const QString& rgba) {
  const QStringList parts = rgba.split(',');
  if (parts.size() != 4) return rgba;
  QString argb = "#";
  for (int i : {3, 0, 1, 2}) argb += QString("%1").arg(parts[i].toInt(), 2, 16, QChar('0'));
  return argb;
}

TEST(SkinShipped, EverySkinOfTheQuotesClientResolvesAndPaints) {
  CSkinInstallation install;
  copySkin(install);
  // The previews are saved under the suite's test bin folder, one PNG per skin.
  const QString output = QString(SUITE_TEST_BIN_DIR) + "/qshellkit-output";
  QDir().mkpath(output);
  const std::vector<std::pair<QString, QString>> skins = {{"1", "default"}, {"2", "white"}, {"3", "gray"}};
  // Two lines lead the script, then four come per skin: style, qss, color and grab.
  CSkinInstallation::Script script = {{"qrc"}, {"fontText", "0", "common.font"}};
  for (const auto& [skin, name] : skins) {
    script.push_back({"style", "0", skin});
    script.push_back({"qss", "0", "common.qss"});
    script.push_back({"color", "0", "common.background"});
    script.push_back({"grab", "0", "common.qss", "preview", output + "/skin-" + name + ".png"});
  }
  const ProbeRun run = install.run(script);
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_EQ(run.results.size(), int(script.size()));
  EXPECT_EQ(run.results[0], "1");
  EXPECT_EQ(run.results[1], "12px WenQuanYi Micro Hei");
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();

  QStringList urls;
  // Skin i's stylesheet, color and grab sit at 2 + 4i + 1, + 2 and + 3. For white (i = 1) that is
  // results 7, 8 and 9.
  for (size_t i = 0; i < skins.size(); ++i) {
    const QString sheet = run.results[int(2 + 4 * i + 1)];
    EXPECT_EQ(problemsOf(sheet), QStringList()) << skins[i].second.toStdString() << ":\n" << sheet.toStdString();
    const QString background = argbOf(run.results[int(2 + 4 * i + 2)]);
    // The pixel grabbed from the root's background has to equal the palette's common.background
    // color.
    EXPECT_EQ(run.results[int(2 + 4 * i + 3)], background) << skins[i].second.toStdString();
    for (auto it = QRegularExpression("url\\(([^)]*)\\)").globalMatch(sheet); it.hasNext();) {
      const QString url = it.next().captured(1);
      // Every url has to point into the bundle, not at a file on disk.
      EXPECT_TRUE(url.startsWith(":/res/QMod/")) << url.toStdString();
      urls << url;
    }
  }
  EXPECT_FALSE(urls.isEmpty());
  urls.removeDuplicates();
  // The first palette instance registers the bundle; then every image named loads from it.
  CSkinInstallation::Script images = {{"instance", "0"}};
  for (const QString& url : urls) images.push_back({"loadImage", url});
  const ProbeRun loaded = install.run(images);
  ASSERT_EQ(loaded.results.size(), int(images.size()));
  // The index starts at 1 because result 0 belongs to the instance line, so result i matches
  // urls[i - 1].
  for (int i = 1; i < loaded.results.size(); ++i) EXPECT_NE(loaded.results[i], "null") << urls[i - 1].toStdString();
}

TEST(SkinShipped, TheTradeClientsSkinResolvesWithTheSecondFontFile) {
  CSkinInstallation install;
  copySkin(install);
  // Trade kind 1 and font type 2 come first, so the trade stylesheet, common.qss and the font all
  // resolve from the trade configuration.
  CSkinInstallation::Script script = {{"appType", "1"},
                                      {"fontType", "2"},
                                      {"trade", "0"},
                                      {"qss", "0", "common.qss"},
                                      {"fontText", "0", "common.font"}};
  const ProbeRun run = install.run(script);
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_EQ(run.results.size(), 5);
  EXPECT_EQ(problemsOf(run.results[2]), QStringList()) << run.results[2].toStdString();
  EXPECT_EQ(problemsOf(run.results[3]), QStringList()) << run.results[3].toStdString();
  // Font type 2 gives a different family from the quotes client's "12px WenQuanYi Micro Hei".
  EXPECT_EQ(run.results[4], "12px WenQuanYi Micro Hei Mono");
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

}  // namespace
