// QBaseFunc: the MD5 text of a string, and the full-hinting decision from the system version and
// the screen's scale.
#include <gtest/gtest.h>

#include "SkinInstallation.h"
#include "qshellkit/QBaseFunc.h"

namespace {

TEST(QBaseFunc, Md5IsTheLowerCaseHexDigestOfTheUtf8Bytes) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"张三", "615db57aa314529aaa0fbe95b3e95bd3"},
      {":/res/QMod/a.png", "98f4b6fb735dbecf50dd9e9c7a2d92e2"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(QBaseFunc::md5(text), digest) << text.toStdString();
}

// The system reports Windows 10 (GetVersionExW 10.0), so the screen decides: a scale above 1,
// that is more than 96 logical pixels per inch (GetDeviceCaps LOGPIXELSX), asks for full hinting.
TEST(QBaseFunc, FontsPreferFullHintingOnlyAboveAScaleOfOne) {
  CSkinInstallation install;
  install.writeText("config/palette.xml", "<P/>");
  install.writeText(
      "config/palette_font.xml",
      R"(<P><QZPALETTE><Q_FONTS><FONT NAME="f" FAMILY="WenQuanYi Micro Hei" SIZE="12" TYPE="px"/></Q_FONTS>
<APP_MAP><Q_APP_FONT><FONT KEY="k" VALUE="f"/></Q_APP_FONT></APP_MAP></QZPALETTE></P>)");
  const QString font = "WenQuanYi Micro Hei|12px|weight=50|italic=0|underline=0|hinting=";
  for (const auto& [dpi, hinting] : std::vector<std::pair<QString, QString>>{{"96", "0"}, {"97", "1"}, {"144", "1"}}) {
    SCOPED_TRACE("QT_FONT_DPI=" + dpi.toStdString());
    ExpectSteps(install, {{{"hinting"}, hinting}, {{"font", "0", "k"}, font + hinting}}, {"QT_FONT_DPI=" + dpi});
  }
}

}  // namespace
