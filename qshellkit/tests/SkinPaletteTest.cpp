// The skin palette over fixture palette and font files, each run a fresh probe process.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "SkinInstallation.h"

namespace {

// One edge case per entry: a duplicated colour NAME, channels outside 0..255, missing or empty
// channels, a colour nested in GROUP and a second COLORES block. Among the images are a backslash
// path, paths outside res/QMod or in the wrong case, an unreadable file, a duplicated image NAME
// and an image without PATH. The APP_MAP keys point at these entries or at COLOR_ literals.
const char* const kPalette = R"(<?xml version="1.0" encoding="UTF-8"?>
<ANYROOT>
  <QZPALETTE>
    <COLORES>
      <COLOR NAME="dup" R="1" G="2" B="3"/>
      <COLOR NAME="dup" R="9" G="9" B="9"/>
      <COLOR NAME="r256" R="256" G="0" B="0"/>
      <COLOR NAME="rneg" R="-1" G="0" B="0"/>
      <COLOR NAME="a256" R="1" G="1" B="1" A="256"/>
      <COLOR NAME="noR" G="20" B="30"/>
      <COLOR NAME="emptyR" R="" G="20" B="30" A=""/>
      <COLOR NAME="half" R="10" G="20" B="30" A="128"/>
      <COLOR R="5" G="5" B="5"/>
      <GROUP><COLOR NAME="nested" R="7" G="8" B="9"/></GROUP>
    </COLORES>
    <COLORES><COLOR NAME="second" R="1" G="1" B="1"/></COLORES>
    <BITMAPS>
      <BITMAP NAME="back" PATH="res\QMod\a.png"/>
      <BITMAP NAME="outside" PATH="img/a.png"/>
      <BITMAP NAME="lower" PATH="res/qmod/a.png"/>
      <BITMAP NAME="missing" PATH="res/QMod/none.png"/>
      <BITMAP NAME="twice" PATH="res/QMod/1.png"/>
      <BITMAP NAME="twice" PATH="res/QMod/2.png"/>
      <BITMAP NAME="nopath"/>
    </BITMAPS>
    <APP_MAP>
      <COLORES>
        <COLOR KEY="k.dup" VALUE="dup"/>
        <COLOR KEY="k.last" VALUE="noR"/>
        <COLOR KEY="k.last" VALUE="half"/>
        <COLOR KEY="k.r256" VALUE="r256"/>
        <COLOR KEY="k.rneg" VALUE="rneg"/>
        <COLOR KEY="k.a256" VALUE="a256"/>
        <COLOR KEY="k.noR" VALUE="noR"/>
        <COLOR KEY="k.emptyR" VALUE="emptyR"/>
        <COLOR KEY="k.nested" VALUE="nested"/>
        <COLOR KEY="k.second" VALUE="second"/>
        <COLOR KEY="k.red" VALUE="COLOR_255_0_0"/>
        <COLOR KEY="k.frac" VALUE="COLOR_255_0_0_0.5"/>
        <COLOR KEY="k.alpha" VALUE="COLOR_255_0_0_128"/>
        <COLOR KEY="k.one" VALUE="COLOR_1_2_3_1"/>
        <COLOR KEY="k.five" VALUE="COLOR_1_2_3_4_5"/>
        <COLOR KEY="k.short" VALUE="COLOR_255_0"/>
        <COLOR KEY="k.none" VALUE="nosuch"/>
        <COLOR KEY="k.empty" VALUE=""/>
      </COLORES>
    </APP_MAP>
  </QZPALETTE>
</ANYROOT>
)";

// Fonts with a fractional, zero or missing SIZE, a missing FAMILY, a weight given as a word and as
// a number, style flags in lower and upper case, TYPE px and PX, and a NAME defined twice, each
// reached by a k. key of its own.
const char* const kFonts = R"(<?xml version="1.0" encoding="UTF-8"?>
<FONTROOT>
  <QZPALETTE>
    <Q_FONTS>
      <FONT NAME="f.trunc" FAMILY="WenQuanYi Micro Hei" SIZE="10.7"/>
      <FONT NAME="f.zero" FAMILY="WenQuanYi Micro Hei" SIZE="0"/>
      <FONT NAME="f.nosize" FAMILY="WenQuanYi Micro Hei"/>
      <FONT NAME="f.nofamily" SIZE="12"/>
      <FONT NAME="f.bold" FAMILY="WenQuanYi Micro Hei" SIZE="12" WEIGHT="bold" TYPE="px"/>
      <FONT NAME="f.63" FAMILY="WenQuanYi Micro Hei" SIZE="12" WEIGHT="63"/>
      <FONT NAME="f.styled" FAMILY="WenQuanYi Micro Hei" SIZE="9" ITALIC="true" UNDERLINE="true" TYPE="PX"/>
      <FONT NAME="f.TRUE" FAMILY="WenQuanYi Micro Hei" SIZE="9" ITALIC="TRUE"/>
      <FONT NAME="f.later" FAMILY="A" SIZE="9"/>
      <FONT NAME="f.later" FAMILY="WenQuanYi Micro Hei Mono" SIZE="8"/>
    </Q_FONTS>
    <APP_MAP>
      <Q_APP_FONT>
        <FONT KEY="k.trunc" VALUE="f.trunc"/>
        <FONT KEY="k.zero" VALUE="f.zero"/>
        <FONT KEY="k.nosize" VALUE="f.nosize"/>
        <FONT KEY="k.nofamily" VALUE="f.nofamily"/>
        <FONT KEY="k.bold" VALUE="f.bold"/>
        <FONT KEY="k.63" VALUE="f.63"/>
        <FONT KEY="k.styled" VALUE="f.styled"/>
        <FONT KEY="k.TRUE" VALUE="f.TRUE"/>
        <FONT KEY="k.later" VALUE="f.later"/>
        <FONT KEY="k.none" VALUE="nosuch"/>
      </Q_APP_FONT>
    </APP_MAP>
  </QZPALETTE>
</FONTROOT>
)";

// A palette file with one named colour behind the key k.dup and the images "back" and "moved".
QString smallPalette(const QString& dup, const QString& movedPath) {
  // %1 is spliced into the COLOR element as raw attributes, so callers pass e.g. R="1" G="2"
  // B="3". %2 sets the path of the image called moved, which lets two skins point it at different
  // files.
  return QString(R"(<P><QZPALETTE><COLORES><COLOR NAME="dup" %1/></COLORES>
<BITMAPS><BITMAP NAME="back" PATH="res/QMod/a.png"/><BITMAP NAME="moved" PATH="%2"/>
<BITMAP NAME="missing" PATH="res/QMod/none.png"/></BITMAPS>
<APP_MAP><COLORES><COLOR KEY="k.dup" VALUE="dup"/></COLORES></APP_MAP></QZPALETTE></P>)")
      .arg(dup, movedPath);
}

// Every font file maps k.font to a 12 pt font, so only the family tells two font files apart.
QString smallFonts(const QString& family) {
  return QString(R"(<P><QZPALETTE><Q_FONTS><FONT NAME="f" FAMILY="%1" SIZE="12"/></Q_FONTS>
<APP_MAP><Q_APP_FONT><FONT KEY="k.font" VALUE="f"/></Q_APP_FONT></APP_MAP></QZPALETTE></P>)")
      .arg(family);
}

// Pixels are taken row by row, one list value per pixel, so the list must hold at least width ×
// height colours.
QByteArray png(int width, int height, std::initializer_list<QRgb> pixels) {
  QImage image(width, height, QImage::Format_ARGB32);
  auto pixel = pixels.begin();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, *pixel++);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The image is encoded as PNG into memory and returned as bytes, ready for
  // CSkinInstallation::write.
  image.save(&buffer, "PNG");
  return bytes;
}

// What a colour lookup answers for an unknown key or a refused entry, printed as r,g,b,a. An empty
// key answers null instead.
const QString kFallbackColor = "0,255,255,255";
const QStringList kNoHinting = {"QT_FONT_DPI=96"};  // a screen scale of 1: no full hinting

// Colours from the first COLORES block are reached through APP_MAP keys, and literals are written
// as COLOR_ followed by fields joined with underscores. The probe prints color as r,g,b,a and
// colorText as rgba(...); a refused entry gives the fallback colour but an empty colorText.
TEST(SkinPalette, ColoursByNameKeyAndLiteral) {
  CSkinInstallation install;
  install.writeText("config/palette.xml", kPalette);
  install.writeText("config/palette_font.xml", kFonts);
  // Of the two colours named dup the first counts, and of the two k.last keys the last. A missing
  // or empty channel reads as 0 and a missing alpha as 255, while 256 or -1 in any channel, alpha
  // included, refuses the colour. A colour inside GROUP is still found, but one in a second
  // COLORES block is not. A literal with two channels is refused. Alpha 128 stays 128,
  // COLOR_1_2_3_1 and COLOR_1_2_3_4_5 both give 255, and 0.5 gives 127, though 0.5 × 255 = 127.5.
  const ProbeRun run = ExpectSteps(install, {
                                                {{"color", "0", "k.dup"}, "1,2,3,255"},  // the first NAME counts
                                                {{"colorText", "0", "k.dup"}, "rgba(1,2,3,255)"},
                                                {{"color", "0", "k.last"}, "10,20,30,128"},  // the last KEY counts
                                                {{"color", "0", "k.r256"}, kFallbackColor},
                                                {{"colorText", "0", "k.r256"}, ""},
                                                {{"color", "0", "k.rneg"}, kFallbackColor},
                                                {{"color", "0", "k.a256"}, kFallbackColor},
                                                {{"color", "0", "k.noR"}, "0,20,30,255"},
                                                {{"colorText", "0", "k.noR"}, "rgba(0,20,30,255)"},
                                                {{"color", "0", "k.emptyR"}, "0,20,30,255"},
                                                {{"color", "0", "k.nested"}, "7,8,9,255"},
                                                {{"color", "0", "k.second"}, kFallbackColor},
                                                {{"colorText", "0", "k.red"}, "rgba(255,0,0,255)"},
                                                {{"color", "0", "k.red"}, "255,0,0,255"},
                                                {{"color", "0", "k.frac"}, "255,0,0,127"},
                                                {{"colorText", "0", "k.frac"}, "rgba(255,0,0,127)"},
                                                {{"colorText", "0", "k.alpha"}, "rgba(255,0,0,128)"},
                                                {{"color", "0", "k.alpha"}, "255,0,0,128"},
                                                {{"color", "0", "k.one"}, "1,2,3,255"},
                                                {{"color", "0", "k.five"}, "1,2,3,255"},
                                                {{"color", "0", "k.short"}, kFallbackColor},
                                                {{"colorText", "0", "k.short"}, ""},
                                                {{"color", "0", "k.none"}, kFallbackColor},
                                                {{"colorText", "0", "k.none"}, ""},
                                                {{"color", "0", "k.empty"}, kFallbackColor},
                                                {{"color", "0", "k.unknown"}, kFallbackColor},
                                                {{"colorText", "0", "k.unknown"}, ""},
                                                {{"color", "0", ""}, "null"},
                                                {{"colorText", "0", ""}, ""},
                                                // Built once: the same object on every lookup.
                                                {{"keepColor", "0", "k.dup", "A"}, "1,2,3,255"},
                                                {{"sameColor", "0", "k.dup", "A"}, "same"},
                                                {{"keepColor", "0", "k.red", "B"}, "255,0,0,255"},
                                                {{"sameColor", "0", "k.red", "B"}, "same"},
                                            });
  // No output on standard error: the refused and unknown entries above pass without any warning,
  // and there is no sanitizer report.
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

// Fonts print as family, size with unit, weight, italic, underline and hinting, separated by bars;
// fontText prints a CSS-like shorthand. kNoHinting keeps hinting at 0 in every expectation.
TEST(SkinPalette, FontsByKey) {
  CSkinInstallation install;
  install.writeText("config/palette.xml", kPalette);
  install.writeText("config/palette_font.xml", kFonts);
  const QString micro = "WenQuanYi Micro Hei";
  // SIZE 10.7 comes back as 10pt, not 11pt. A zero or missing size, or a missing family, gives the
  // fallback font and an empty text. WEIGHT bold reads as 75 and shows as bold, 63 stays 63, and
  // weight 50 is left out of fontText. TYPE px and PX both switch to pixels. ITALIC="TRUE" gives
  // italic=0, so only lower case counts. Underline adds a text-decoration clause, and of two fonts
  // named f.later the later one wins.
  ExpectSteps(install,
              {
                  {{"font", "0", "k.trunc"}, micro + "|10pt|weight=50|italic=0|underline=0|hinting=0"},
                  {{"fontText", "0", "k.trunc"}, "10pt " + micro},
                  {{"font", "0", "k.zero"}, "fallback"},
                  {{"fontText", "0", "k.zero"}, ""},
                  {{"font", "0", "k.nosize"}, "fallback"},
                  {{"font", "0", "k.nofamily"}, "fallback"},
                  {{"fontText", "0", "k.nofamily"}, ""},
                  {{"font", "0", "k.bold"}, micro + "|12px|weight=75|italic=0|underline=0|hinting=0"},
                  {{"fontText", "0", "k.bold"}, "bold 12px " + micro},
                  {{"font", "0", "k.63"}, micro + "|12pt|weight=63|italic=0|underline=0|hinting=0"},
                  {{"fontText", "0", "k.63"}, "63 12pt " + micro},
                  {{"font", "0", "k.styled"}, micro + "|9pt|weight=50|italic=1|underline=1|hinting=0"},
                  {{"fontText", "0", "k.styled"}, "italic 9pt " + micro + ";\n text-decoration: underline"},
                  {{"font", "0", "k.TRUE"}, micro + "|9pt|weight=50|italic=0|underline=0|hinting=0"},
                  {{"font", "0", "k.later"}, "WenQuanYi Micro Hei Mono|8pt|weight=50|italic=0|underline=0|hinting=0"},
                  {{"font", "0", "k.none"}, "fallback"},
                  {{"fontText", "0", "k.none"}, ""},
                  {{"font", "0", "k.unknown"}, "fallback"},
                  {{"fontText", "0", ""}, ""},
              },
              kNoHinting);
}

// Images print as their size followed by the colours of their first and last pixels; imagePath
// gives a url() of the full path.
TEST(SkinPalette, ImagesByNameWithTheirPaths) {
  CSkinInstallation install;
  install.writeText("config/palette.xml", kPalette);
  install.writeText("config/palette_font.xml", kFonts);
  // Two pixels of different colours make the image's orientation visible in its printout.
  install.write("res/QMod/a.png", png(2, 1, {0xffff0000, 0xff0000ff}));
  // These files exist on disk, so the null or empty answers for outside and lower come from the
  // path rules, not from a missing file.
  install.write("img/a.png", png(1, 1, {0xff00ff00}));
  install.write("res/qmod/a.png", png(1, 1, {0xff00ff00}));
  // The backslash path of back is accepted and given back with '/'. Of the two entries named
  // twice, the later path wins; nopath gives no path; and missing stays null when asked a second
  // time. The kv expectations are pinned exactly as the probe prints them.
  const ProbeRun run = ExpectSteps(install, {
                                                {{"image", "0", "back"}, "2x1 #ffff0000 #ff0000ff"},
                                                {{"imagePath", "0", "back"}, "url(APP/res/QMod/a.png)"},
                                                {{"image", "0", "outside"}, "null"},
                                                {{"imagePath", "0", "outside"}, ""},
                                                {{"imagePath", "0", "lower"}, ""},
                                                {{"imagePath", "0", "twice"}, "url(APP/res/QMod/2.png)"},
                                                {{"imagePath", "0", "nopath"}, ""},
                                                {{"image", "0", "missing"}, "null"},
                                                {{"image", "0", "missing"}, "null"},
                                                {{"image", "0", ""}, "null"},
                                                {{"keepImage", "0", "back", "I"}, "2x1 #ffff0000 #ff0000ff"},
                                                {{"sameImage", "0", "back", "I"}, "same"},
                                                {{"kv", "0", "0", "k.dup"}, "0 found=0 value=0"},
                                                {{"kv", "0", "1", "k.dup"}, "1 found=1 value=1"},
                                                {{"kv", "0", "1", ""}, "0 found=0 value=0"},
                                                {{"kv", "0", "2", "k.none"}, "1 found=1 value=1"},
                                                {{"kv", "0", "3", "outside"}, "1 found=1 value=1"},
                                                {{"kv", "0", "9", "x"}, "1 found=1 value=0"},
                                            });
  // A file that cannot be read is named once, when it is first asked for.
  EXPECT_EQ(run.errors.count("APP/res/QMod/none.png"), 1) << run.errors.toStdString();
}

// Only the first child element of each name on the path is followed, so a palette whose root
// is QZPALETTE itself yields nothing.
TEST(SkinPalette, AnyRootNameButQzpaletteItselfAsRootYieldsNoEntries) {
  // With QZPALETTE as the document root there is no QZPALETTE child below it, so nothing in this
  // file is read.
  CSkinInstallation install;
  install.writeText("config/palette.xml",
                    R"(<QZPALETTE><COLORES><COLOR NAME="x" R="1" G="2" B="3"/></COLORES>
<APP_MAP><COLORES><COLOR KEY="k.x" VALUE="x"/><COLOR KEY="k.red" VALUE="COLOR_255_0_0"/></COLORES></APP_MAP></QZPALETTE>)");
  install.writeText("config/palette_font.xml", kFonts);
  // k.red falls back too, because a COLOR_ literal is reached only through an APP_MAP key and no
  // key is read from this file.
  const ProbeRun run = ExpectSteps(install, {
                                                {{"color", "0", "k.x"}, kFallbackColor},
                                                {{"color", "0", "k.red"}, kFallbackColor},
                                                // The font file's root is named freely.
                                                {{"fontText", "0", "k.trunc"}, "10pt WenQuanYi Micro Hei"},
                                            });
  // A palette read as empty draws no warning, unlike a malformed or missing one.
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

// Bad files: the fallbacks answer, and a warning names the file.
TEST(SkinPalette, BrokenOrMissingFilesFallBackWithAWarningNamingThem) {
  CSkinInstallation install;
  // The palette breaks off inside a COLOR start tag, and no font file is written at all, so
  // colour, image and font lookups all fall back.
  install.writeText("config/palette.xml", "<P><QZPALETTE><COLORES><COLOR NAME=\"x\"</QZPALETTE></P>");
  const ProbeRun run = ExpectSteps(install, {
                                                {{"color", "0", "k.dup"}, kFallbackColor},
                                                {{"colorText", "0", "k.dup"}, ""},
                                                {{"image", "0", "back"}, "null"},
                                                {{"font", "0", "k.trunc"}, "fallback"},
                                                {{"fontText", "0", "k.trunc"}, ""},
                                            });
  // Only the text up to the start of the line position is matched, so the rest of the parser's
  // message is not pinned.
  EXPECT_TRUE(run.errors.contains("APP/config/palette.xml is not well-formed (line 1")) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("palette_font.xml is missing from APP/config")) << run.errors.toStdString();
}

// Instance 1 takes the skin recorded before it exists and the font file chosen before it was
// made; instance 0, made earlier, keeps its fonts.
TEST(SkinPalette, SkinAndFontFileAreTakenWhenAnInstanceIsMade) {
  CSkinInstallation install;
  // Each skin file gives k.dup its own colour, so the colour read tells which file an instance
  // took: 1,2,3 default, 200,201,202 white, 40,50,60 gray.
  install.writeText("config/palette.xml", smallPalette("R=\"1\" G=\"2\" B=\"3\"", "res/QMod/1.png"));
  install.writeText("config/palette_white.xml", smallPalette("R=\"200\" G=\"201\" B=\"202\"", "res/QMod/1.png"));
  install.writeText("config/palette_gray.xml", smallPalette("R=\"40\" G=\"50\" B=\"60\"", "res/QMod/1.png"));
  install.writeText("config/palette_font.xml", smallFonts("WenQuanYi Micro Hei"));
  // The two font files differ only in family, so the family read names the font file an instance
  // loaded.
  install.writeText("config/palette_font_st.xml", smallFonts("WenQuanYi Micro Hei Mono"));
  const QString tail = "|12pt|weight=50|italic=0|underline=0|hinting=0";
  // style 1 3 only records the gray skin for instance 1, and fontType 2 picks the Mono font file
  // before instance 1 exists. When color 1 first uses instance 1, it answers gray and Mono, with
  // current 3 and no change counted. Instance 0, made earlier, keeps the default skin and the
  // first font file throughout.
  ExpectSteps(install,
              {
                  {{"exists", "0"}, "0"},
                  {{"exists", "1"}, "0"},
                  {{"instance", "2"}, "null"},
                  {{"exists", "2"}, "0"},
                  {{"style", "1", "3"}, "ok"},
                  {{"exists", "1"}, "0"},  // recorded only
                  {{"color", "0", "k.dup"}, "1,2,3,255"},
                  {{"current", "0"}, "1"},
                  {{"font", "0", "k.font"}, "WenQuanYi Micro Hei" + tail},
                  {{"fontType", "2"}, "ok"},
                  {{"font", "0", "k.font"}, "WenQuanYi Micro Hei" + tail},
                  {{"color", "1", "k.dup"}, "40,50,60,255"},
                  {{"current", "1"}, "3"},
                  {{"changes", "1"}, "0"},
                  {{"font", "1", "k.font"}, "WenQuanYi Micro Hei Mono" + tail},
                  {{"exists", "1"}, "1"},
                  {{"destroy", "1"}, "ok"},  // releases nothing
                  {{"exists", "1"}, "1"},
                  {{"color", "1", "k.dup"}, "40,50,60,255"},
                  {{"color", "0", "k.dup"}, "1,2,3,255"},
              },
              kNoHinting);
}

// One previous generation stays alive: a pointer handed out survives one switch; an image whose
// name and path are unchanged is carried over; a failed switch changes nothing.
TEST(SkinPalette, SkinSwitchesKeepThePreviousGenerationAndSurviveAMissingSkin) {
  // moved points at 1.png in the default skin and at 2.png in white, so a switch changes its path
  // while back keeps both its name and its path.
  CSkinInstallation install;
  install.writeText("config/palette.xml", smallPalette("R=\"1\" G=\"2\" B=\"3\"", "res/QMod/1.png"));
  install.writeText("config/palette_white.xml", smallPalette("R=\"200\" G=\"201\" B=\"202\"", "res/QMod/2.png"));
  install.writeText("config/palette_font.xml", smallFonts("WenQuanYi Micro Hei"));
  // Each image is one distinct pixel, so a printout identifies the file it came from.
  install.write("res/QMod/a.png", png(1, 1, {0xff102030}));
  install.write("res/QMod/1.png", png(1, 1, {0xff111111}));
  install.write("res/QMod/2.png", png(1, 1, {0xff222222}));
  // Asking for the absent gray skin or for the current skin counts no change and keeps the same
  // colour object. Switching to white counts one; kept colour A still reads 1,2,3, but a fresh
  // lookup returns another object. back is carried over, while moved is rebuilt and M keeps its
  // old pixel. reload to the current skin counts nothing, but reload to another skin does. load
  // answers 0 for gray and 1 for white, after which colours come from white while current still
  // answers 1.
  const ProbeRun run = ExpectSteps(install, {
                                                {{"keepColor", "0", "k.dup", "A"}, "1,2,3,255"},
                                                {{"keepImage", "0", "back", "I"}, "1x1 #ff102030 #ff102030"},
                                                {{"keepImage", "0", "moved", "M"}, "1x1 #ff111111 #ff111111"},
                                                // No gray skin in this installation.
                                                {{"style", "0", "3"}, "ok"},
                                                {{"changes", "0"}, "0"},
                                                {{"current", "0"}, "1"},
                                                {{"color", "0", "k.dup"}, "1,2,3,255"},
                                                {{"sameColor", "0", "k.dup", "A"}, "same"},
                                                {{"image", "0", "back"}, "1x1 #ff102030 #ff102030"},
                                                {{"style", "0", "1"}, "ok"},  // the current skin
                                                {{"changes", "0"}, "0"},
                                                {{"style", "0", "2"}, "ok"},
                                                {{"changes", "0"}, "1"},
                                                {{"current", "0"}, "2"},
                                                {{"keptColor", "A"}, "1,2,3,255"},
                                                {{"color", "0", "k.dup"}, "200,201,202,255"},
                                                {{"sameColor", "0", "k.dup", "A"}, "other"},
                                                {{"sameImage", "0", "back", "I"}, "same"},
                                                {{"sameImage", "0", "moved", "M"}, "other"},
                                                {{"image", "0", "moved"}, "1x1 #ff222222 #ff222222"},
                                                {{"keptImage", "M"}, "1x1 #ff111111 #ff111111"},
                                                {{"reload", "0", "2"}, "ok"},
                                                {{"changes", "0"}, "1"},
                                                {{"reload", "0", "1"}, "ok"},
                                                {{"changes", "0"}, "2"},
                                                {{"color", "0", "k.dup"}, "1,2,3,255"},
                                                {{"sameImage", "0", "back", "I"}, "same"},
                                                {{"load", "0", "3"}, "0"},
                                                {{"load", "0", "2"}, "1"},
                                                {{"color", "0", "k.dup"}, "200,201,202,255"},
                                                {{"current", "0"}, "1"},
                                            });
  EXPECT_TRUE(run.errors.contains("palette_gray.xml is missing from APP/config")) << run.errors.toStdString();
}

// The null image stored for an unreadable file belongs to no table: switches and the clearing of
// the previous skin must never delete it (AddressSanitizer watches this run).
TEST(SkinPalette, AMissingImageSurvivesSwitchesAndClearing) {
  // A double free or use after free of the shared null image would stop the probe under
  // AddressSanitizer, which ExpectSteps sees as a wrong exit code or as missing results.
  CSkinInstallation install;
  install.writeText("config/palette.xml", smallPalette("R=\"1\" G=\"2\" B=\"3\"", "res/QMod/1.png"));
  install.writeText("config/palette_white.xml", smallPalette("R=\"200\" G=\"201\" B=\"202\"", "res/QMod/1.png"));
  install.writeText("config/palette_font.xml", smallFonts("WenQuanYi Micro Hei"));
  // Only a.png exists, so both moved and missing point at files that cannot be read.
  install.write("res/QMod/a.png", png(1, 1, {0xff102030}));
  // missing is asked before and after each switch and after each clearPre. The first clearPre runs
  // back on the default skin, the second after switching to white, and the last lookup goes
  // through instance 1.
  ExpectSteps(install, {
                           {{"image", "0", "missing"}, "null"},
                           {{"image", "0", "missing"}, "null"},
                           {{"image", "0", "back"}, "1x1 #ff102030 #ff102030"},
                           {{"style", "0", "2"}, "ok"},
                           {{"image", "0", "missing"}, "null"},
                           {{"style", "0", "1"}, "ok"},
                           {{"image", "0", "missing"}, "null"},
                           {{"clearPre", "0"}, "ok"},
                           {{"style", "0", "2"}, "ok"},
                           {{"clearPre", "0"}, "ok"},
                           {{"image", "0", "missing"}, "null"},
                           {{"image", "0", "back"}, "1x1 #ff102030 #ff102030"},
                           {{"style", "0", "1"}, "ok"},
                           {{"image", "1", "missing"}, "null"},
                       });
}

}  // namespace
