// The stylesheet preprocessor: includes and placeholders over fixture Qss files, compared as
// whole texts.
#include <gtest/gtest.h>

#include "SkinInstallation.h"

namespace {

// Builds a palette with one colour "c", whose channel attributes come from `rgb`, mapped to key
// "k.c", and two bitmaps; "loopimg" has a path that holds its own image placeholder.
QString palette(const QString& rgb) {
  return QString(R"(<P><QZPALETTE><COLORES><COLOR NAME="c" %1/></COLORES>
<BITMAPS><BITMAP NAME="img" PATH="res/QMod/i.png"/><BITMAP NAME="loopimg" PATH="res/QMod/$image(loopimg)$.png"/></BITMAPS>
<APP_MAP><COLORES><COLOR KEY="k.c" VALUE="c"/></COLORES></APP_MAP></QZPALETTE></P>)")
      .arg(rgb);
}

// Key "k.f" gives "bold 12px" plus the family; "k.loop" maps to a font whose family is its own
// placeholder text.
const char* const kFonts = R"(<P><QZPALETTE><Q_FONTS>
<FONT NAME="f.bold" FAMILY="WenQuanYi Micro Hei" SIZE="12" WEIGHT="bold" TYPE="px"/>
<FONT NAME="f.loop" FAMILY="$font(k.loop)$" SIZE="12" TYPE="px"/>
</Q_FONTS><APP_MAP><Q_APP_FONT><FONT KEY="k.f" VALUE="f.bold"/><FONT KEY="k.loop" VALUE="f.loop"/></Q_APP_FONT>
</APP_MAP></QZPALETTE></P>)";

// The default palette gives colour 10,20,30 and the white one 90,90,90 (brought in by the style
// switch of the second test); same.qss and common.qss share one text, and nested.qss holds an
// include of its own.
void layOut(const CSkinInstallation& install) {
  install.writeText("config/palette.xml", palette("R=\"10\" G=\"20\" B=\"30\""));
  install.writeText("config/palette_white.xml", palette("R=\"90\" G=\"90\" B=\"90\""));
  install.writeText("config/palette_font.xml", kFonts);
  install.writeText("Qss/common.qss", "C{}");
  install.writeText("Qss/same.qss", "C{}");
  install.writeText("Qss/other.qss", "O{}");
  install.writeText("Qss/nested.qss", "#include \"common.qss\"\nN{}");
}

struct Case {
  QString file;     // under Qss/
  QString content;  // written as UTF-8
  QString expected;
};

TEST(SkinStyleSheet, IncludesAndPlaceholders) {
  CSkinInstallation install;
  layOut(install);
  install.writeText("Qss/sub/y.qss", "Y{}");
  // Each directive is cut out where it stands, leaving its newline, and the distinct included
  // texts, joined by "\n", go in front. For order.qss the body left is "\n\nA{}" and the includes
  // give "O{}\nC{}", so the result is "O{}\nC{}\n\nA{}". A repeated file or a text equal to one
  // already taken adds nothing, nested includes stay as text, and only lowercase, double-quoted
  // .qss names count. Include paths are relative to Qss/, as sub/x.qss shows.
  const std::vector<Case> cases = {
      {"first.qss", "#include \"common.qss\"\nA{}", "C{}\nA{}"},
      {"spaced.qss", "#include \t \"common.qss\"\nA{}", "C{}\nA{}"},
      {"tight.qss", "#include\"common.qss\"A{}", "C{}A{}"},
      {"words.qss", "#INCLUDE \"common.qss\"\n#include 'common.qss'\n#include \"common.css\"\nA{}",
       "#INCLUDE \"common.qss\"\n#include 'common.qss'\n#include \"common.css\"\nA{}"},
      {"twice.qss", "#include \"common.qss\"\n#include \"other.qss\"\n#include \"common.qss\"\nA{}",
       "C{}\nO{}\n\n\nA{}"},
      {"identical.qss", "#include \"same.qss\"\n#include \"common.qss\"\nA{}", "C{}\n\nA{}"},
      {"order.qss", "#include \"other.qss\"\n#include \"common.qss\"\nA{}", "O{}\nC{}\n\nA{}"},
      {"outer.qss", "#include \"nested.qss\"\nB{}", "#include \"common.qss\"\nN{}\nB{}"},
      {"noinclude.qss", "#include \"nosuch.qss\"\nA{}", "\nA{}"},
      {"sub/x.qss", "#include \"sub/y.qss\"\nX{}", "Y{}\nX{}"},
      {"colors.qss", "a{color:$color(k.c)$;b:$color(k.none)$;}", "a{color:rgba(10,20,30,255);b:;}"},
      {"unclosed.qss", "a{x:$color(k.c)$;y:$color(k.c);}", "a{x:rgba(10,20,30,255);y:$color(k.c);}"},
      // A key runs to the first closing part, so the next placeholder's end closes this one.
      {"runon.qss", "a{x:$color(k.c)$;y:$color(k.c);z:$color(k.c)$}", "a{x:rgba(10,20,30,255);y:}"},
      {"kinds.qss", "f{font:$font(k.f)$;image:$image(img)$;x:$COLOR(k.c)$;y:$other(k.c)$;}",
       "f{font:bold 12px WenQuanYi Micro Hei;image:url(APP/res/QMod/i.png);x:$COLOR(k.c)$;y:$other(k.c)$;}"},
      {"included.qss", "#include \"colors2.qss\"\nb{c:$color(k.c)$}",
       "a{c:rgba(10,20,30,255)}\nb{c:rgba(10,20,30,255)}"},
      {"utf8.qss", "QLabel{qproperty-text:\"行情\";}", "QLabel{qproperty-text:\"行情\";}"},
      {"crlf.qss", "A{}\r\nB{}", "A{}\nB{}"},
      {"empty.qss", "", ""},
  };
  // Written after the table but before the run, so included.qss finds it; its placeholder is
  // expanded as well.
  install.writeText("Qss/colors2.qss", "a{c:$color(k.c)$}");
  CSkinInstallation::Script script;
  for (const Case& c : cases) {
    install.writeText("Qss/" + c.file, c.content);
    // "0" picks the preprocessor instance; every case goes to the same one.
    script.push_back({"qss", "0", c.file});
  }
  // An empty name and a name with no file both give ""; the missing file is also reported on the
  // error stream.
  script.push_back({"qss", "0", ""});
  script.push_back({"qss", "0", "missing.qss"});
  // "convert" expands placeholders in a text directly: a lone "$" or a placeholder without its
  // closing ")$" is left unchanged.
  for (const char* text : {"plain {}", "", "a$b", "$color(k.c)$$font(k.f)$", "$font(k.f)"})
    script.push_back({"convert", "0", text});

  const ProbeRun run = install.run(script);
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  // One result per script step: the cases first, then the two extra qss requests and the five
  // conversions, which `rest` holds in order.
  ASSERT_EQ(run.results.size(), int(script.size()));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(run.results[int(i)], cases[i].expected) << cases[i].file.toStdString();
  const QStringList rest = run.results.mid(int(cases.size()));
  EXPECT_EQ(rest, (QStringList{"", "", "plain {}", "", "a$b", "rgba(10,20,30,255)bold 12px WenQuanYi Micro Hei",
                               "$font(k.f)"}));
  // The missing include of noinclude.qss is reported by its full path under APP, just as a missing
  // main file is.
  EXPECT_TRUE(run.errors.contains("stylesheet APP/Qss/nosuch.qss is missing")) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("stylesheet APP/Qss/missing.qss is missing")) << run.errors.toStdString();
}

// A main file is read at its first request and kept; included files are read on every call, and
// the placeholders always take the current skin.
TEST(SkinStyleSheet, MainFilesAreReadOnceIncludesAndValuesOnEveryCall) {
  CSkinInstallation install;
  layOut(install);
  install.writeText("Qss/main.qss", "#include \"inc.qss\"\nM{c:$color(k.c)$}");
  install.writeText("Qss/inc.qss", "I1");
  install.writeText("config/CommonControlTrade.qss", "#include \"common.qss\"\nT{c:$color(k.c)$;}");
  // Instance 0 asked for late.qss before it existed and keeps that empty text; instance 1 reads it
  // fresh. main.qss keeps its first reading despite "changed", while its include and colour follow
  // the new inc.qss and style 2's palette. The trade file is read again on each call and gives ""
  // after appType 1.
  ExpectSteps(install, {
                           {{"qss", "0", "late.qss"}, ""},
                           {{"write", "Qss/late.qss", "L{}"}, "ok"},
                           {{"qss", "0", "late.qss"}, ""},
                           {{"qss", "1", "late.qss"}, "L{}"},  // each instance keeps its own texts
                           {{"qss", "0", "main.qss"}, "I1\nM{c:rgba(10,20,30,255)}"},
                           {{"write", "Qss/inc.qss", "I2"}, "ok"},
                           {{"write", "Qss/main.qss", "changed"}, "ok"},
                           {{"style", "0", "2"}, "ok"},
                           {{"qss", "0", "main.qss"}, "I2\nM{c:rgba(90,90,90,255)}"},
                           // The trade client's common file: no includes, no cache.
                           {{"trade", "0"}, "#include \"common.qss\"\nT{c:rgba(90,90,90,255);}"},
                           {{"write", "config/CommonControlTrade.qss", "T2{c:$color(k.c)$}"}, "ok"},
                           {{"trade", "0"}, "T2{c:rgba(90,90,90,255)}"},
                           {{"appType", "1"}, "ok"},
                           {{"trade", "0"}, ""},
                       });
}

// A value that holds the opening of its own kind is not scanned again: the text ends.
TEST(SkinStyleSheet, AValueHoldingItsOwnPlaceholderDoesNotLoop) {
  CSkinInstallation install;
  layOut(install);
  install.writeText("Qss/loop.qss", "a{font:$font(k.loop)$;}b{font:$font(k.loop)$;}i{image:$image(loopimg)$;}");
  // The last argument bounds the run in milliseconds, so a looping preprocessor fails the test
  // instead of hanging it.
  const ProbeRun run = install.run({{"qss", "0", "loop.qss"}}, {}, false, 60000);
  ASSERT_TRUE(run.finished) << "the preprocessor did not end within a minute";
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  // k.loop's font has no weight, so only "12px" precedes the family, which stays the raw
  // "$font(k.loop)$"; the image path keeps its own placeholder too.
  EXPECT_EQ(run.results, QStringList{"a{font:12px $font(k.loop)$;}b{font:12px $font(k.loop)$;}"
                                     "i{image:url(APP/res/QMod/$image(loopimg)$.png);}"});
}

}  // namespace
