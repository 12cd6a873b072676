// The widget base: parameters, the stylesheet from the palette and when it is applied again
// after a skin change (broadcasts through QLinkCore, as hosts send them), the style name up
// the parents, the window type, the appear state, and a grab in the palette's colour.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <functional>
#include <vector>

#include "platform/win32.h"
#include "qshellkit/CKWPaletteLoad.h"
#include "qshellkit/CKWWidget.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

// Two palettes map element.back to different named colours: blue (30,144,255) in palette.xml and
// sand (250,240,230) in palette_white.xml. element.qss reads that key through $color(...)$, so the
// applied sheet shows which palette was active. debug.qss includes debug_common.qss, so the reload
// case can change the included file apart from the main one.
const std::map<std::string, std::string> kSkin = {
    {"config/palette.xml", R"(<P><QZPALETTE><COLORES>
<COLOR NAME="blue" R="30" G="144" B="255"/><COLOR NAME="sand" R="250" G="240" B="230"/></COLORES>
<APP_MAP><COLORES><COLOR KEY="element.back" VALUE="blue"/></COLORES></APP_MAP></QZPALETTE></P>)"},
    {"config/palette_white.xml", R"(<P><QZPALETTE><COLORES><COLOR NAME="sand" R="250" G="240" B="230"/></COLORES>
<APP_MAP><COLORES><COLOR KEY="element.back" VALUE="sand"/></COLORES></APP_MAP></QZPALETTE></P>)"},
    {"Qss/element.qss", "QWidget#probe { background-color: $color(element.back)$; }\n"},
    {"Qss/debug.qss", "#include \"debug_common.qss\"\nQWidget#probe { border: none; }\n"},
    {"Qss/debug_common.qss", "QWidget { color: red; }\n"},
};

// An element that counts what the base does with its hooks.
class CProbe : public CKWWidget {
 public:
  explicit CProbe(QWidget* parent = nullptr) : CKWWidget(parent) {
    // The name matches the QWidget#probe selector in both stylesheets, so their rules land on this
    // widget.
    setObjectName("probe");
    // The signal is counted apart from the changeAppearState hook, so a case can tell the two
    // apart.
    connect(this, &CKWWidget::appearStateChanged, this, [this](bool) { ++appearSignals; });
  }
  // qssFile returns this; an empty name is the case where no stylesheet is ever built.
  QString file = "element.qss";
  // sheetsApplied counts setChildSheet calls, which the cases read as the number of times the
  // sheet was applied.
  int qssAsked = 0, sheetsApplied = 0, appearChanges = 0, appearSignals = 0;
  std::vector<int> heard;
  // These accessors expose the base's protected parameter map and style id for checking.
  const QMap<QString, QString>& values() const { return m_values; }
  quint16 styleId() const { return m_styleId; }

  bool recvBroadcast(int type, BROADCAST_DATA) override {
    heard.push_back(type);
    return false;  // dropped by the base: delegateBroadcast still answers true
  }

 protected:
  // Every setQss asks for the file, even when it goes on to apply nothing, as the two-call case
  // shows.
  QString qssFile() override {
    ++qssAsked;
    return file;
  }
  void setChildSheet() override { ++sheetsApplied; }
  void changeAppearState(bool) override { ++appearChanges; }
};

// A failed ASSERT_TRUE here returns only from this helper, so the calling case keeps running.
void WriteFile(const QString& relative, const QByteArray& text) {
  ASSERT_TRUE(
      testsupport::WriteFile(testsupport::ProgramCopyFolder() + "/" + relative.toStdString(), text.toStdString()));
}

// QLinkCore.dll as the outside bridge binds it: by file name and undecorated export names.
struct CBridge {
  // If the library does not load, both pointers stay null and the ASSERT_NE checks in the test
  // stop it.
  CBridge() {
    HMODULE module = LoadLibraryW(win32::Utf8ToWide(SUITE_BIN_DIR "/QLinkCore.dll").c_str());
    if (!module) return;
    // Through the generic function pointer type, as Windows hosts cast FARPROC.
    broadcastMsg =
        reinterpret_cast<void (*)(int, int)>(reinterpret_cast<void (*)()>(GetProcAddress(module, "broadcastMsg")));
    isExistRequest = reinterpret_cast<bool (*)(unsigned int)>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "isExistRequest")));
  }
  // Each pointer stays null unless GetProcAddress found its export.
  void (*broadcastMsg)(int type, int value) = nullptr;
  bool (*isExistRequest)(unsigned int requestId) = nullptr;
};

// The cases share one program copy, one application and one bridge. Each makes its own CProbe, and
// SCOPED_TRACE names the case a failure came from.
TEST(KWWidget, TheEdgeCasesOfTheWidgetBase) {
  TESTSUPPORT_IN_PROGRAM_COPY(kSkin);
  testsupport::CQtApplication app;
  CBridge bridge;
  // The bridge cases call these pointers without checking them, so a missing export stops the
  // whole test here.
  ASSERT_NE(bridge.broadcastMsg, nullptr);
  ASSERT_NE(bridge.isExistRequest, nullptr);

  struct Case {
    const char* name;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"resetParam sets the key=value parts and skips the rest, clearing nothing",
       [] {
         CProbe w;
         w.setValue("z", "9");
         // Parts are split on ';' and trimmed, so " b = 2 " gives b=2. Empty parts and "c" (no
         // '=') are skipped. "d=e=f" is skipped as well, and "g=" gives an empty value. The
         // earlier z=9 survives.
         w.resetParam("first", "a=1; b = 2 ;;c;d=e=f;g=");
         EXPECT_EQ(w.attri().text2, "first");
         EXPECT_EQ(w.attri().text3, "a=1; b = 2 ;;c;d=e=f;g=");
         const QMap<QString, QString> expected{{"a", "1"}, {"b", "2"}, {"g", ""}, {"z", "9"}};
         EXPECT_EQ(w.values(), expected);
         EXPECT_EQ(w.getValue("c"), "");
       }},
      {"two setQss calls with an unchanged file apply the sheet once",
       [] {
         CProbe w;
         w.setQss();
         // The second call finds the file unchanged, so sheetsApplied stays 1 while qssAsked
         // reaches 2.
         w.setQss();
         EXPECT_EQ(w.qssAsked, 2);
         EXPECT_EQ(w.sheetsApplied, 1);
         EXPECT_TRUE(w.styleSheet().contains("rgba(30,144,255,255)"));
       }},
      {"a hidden widget hearing 135 restyles once when shown, not again at the next show",
       [&bridge] {
         CProbe w;
         w.addRegisterBroadType(135);
         w.setQss();
         // The palette is switched before the broadcast, so the pending sheet is built from sand.
         CKWPaletteLoad::setPaletteStyle(false, CLIENT_SKIN_WHITE);
         bridge.broadcastMsg(135, 1);
         EXPECT_EQ(w.heard, std::vector<int>{135});
         EXPECT_EQ(w.sheetsApplied, 1);  // hidden: nothing yet
         // Showing the widget applies the sheet that the hidden broadcast left pending.
         w.show();
         EXPECT_EQ(w.sheetsApplied, 2);
         EXPECT_TRUE(w.styleSheet().contains("rgba(250,240,230,255)"));
         // A later show asks for no file, so the pending mark was cleared by the first show.
         const int asked = w.qssAsked;
         w.hide();
         w.show();
         EXPECT_EQ(w.qssAsked, asked);
         // The default palette is restored so later cases see blue again; a failed EXPECT above
         // does not skip this.
         CKWPaletteLoad::setPaletteStyle(false, CLIENT_SKIN_DEFAULT);
       }},
      {"the other instance's skin change (136) marks the sheet pending too",
       [&bridge] {
         CProbe w;
         w.addRegisterBroadType(136);
         // A value of 0 is enough: the sheet is still marked pending and applied once on
         // appearing, with no setQss before.
         bridge.broadcastMsg(136, 0);
         w.setAppearState(true);
         EXPECT_EQ(w.sheetsApplied, 1);
       }},
      {"a widget without a stylesheet file never gets one",
       [&bridge] {
         CProbe w;
         // With no file, neither broadcast, show, appear nor setQss produces a sheet or a
         // setChildSheet call.
         w.file = "";
         w.addRegisterBroadTypes({135, 136});
         bridge.broadcastMsg(135, 1);
         bridge.broadcastMsg(136, 1);
         w.show();
         w.setAppearState(true);
         w.setQss();
         EXPECT_TRUE(w.styleSheet().isEmpty());
         EXPECT_EQ(w.sheetsApplied, 0);
       }},
      {"the style name comes from the nearest CKWWidget above that has one",
       [] {
         CProbe outer;
         outer.setStyleName("night", 3);
         // The plain QWidget in between is passed over, and the search goes on to outer's "night".
         QWidget between(&outer);
         CProbe inner(&between);
         EXPECT_EQ(inner.getStyleName(), "night");
         inner.setStyleName("own", 4);
         EXPECT_EQ(inner.getStyleName(), "own");
         // With no CKWWidget above and no name of its own, the name is empty and the id 0.
         CProbe alone;
         EXPECT_EQ(alone.getStyleName(), "");
         EXPECT_EQ(alone.styleId(), 0);
       }},
      {"the window type is the tab kind for any widget with a tab",
       [] {
         CProbe w;
         EXPECT_EQ(w.getWndType(), KW_WORKSPACE_NONE);
         struct Row {
           quint32 tabId;
           kwWorkspaceDefine type;
           kwWorkspaceDefine expected;
         };
         // A non-zero tabId gives KW_WORKSPACE_TAB whatever wndType holds. A tabId of 0 returns
         // wndType unchanged, so 5 stays 5.
         for (const Row& row : {Row{0, KW_WORKSPACE_NONE, KW_WORKSPACE_NONE},
                                Row{0, static_cast<kwWorkspaceDefine>(5), static_cast<kwWorkspaceDefine>(5)},
                                Row{7, KW_WORKSPACE_NONE, KW_WORKSPACE_TAB},
                                Row{7, static_cast<kwWorkspaceDefine>(5), KW_WORKSPACE_TAB}}) {
           w.attri().tabId = row.tabId;
           w.attri().wndType = row.type;
           EXPECT_EQ(w.getWndType(), row.expected) << row.tabId << " " << row.type;
         }
       }},
      {"setAppearState(true) twice changes the state and tells it once",
       [] {
         CProbe w;
         // Called directly, with no type registered, this still leaves the sheet pending for the
         // next appearing.
         w.delegateBroadcast(135, BROADCAST_DATA());
         w.setAppearState(true);
         w.setAppearState(true);
         EXPECT_EQ(w.appearChanges, 1);
         EXPECT_EQ(w.appearSignals, 1);
         EXPECT_EQ(w.sheetsApplied, 1);  // the pending sheet, applied on appearing
         // Going back to false is a change, so the signal count rises to 2.
         w.setAppearState(false);
         EXPECT_EQ(w.appearSignals, 2);
       }},
      {"doInitObject takes the description, its parameters, name and stylesheet",
       [] {
         CProbe w;
         WIDGET_ATTRI attri;
         attri.name = "probe";
         attri.tabId = 2;
         attri.text2 = "x";
         attri.text3 = "period=5";
         attri.id = 11;
         // The description sets the object name, the parameters parsed from text3, the id, and the
         // tabId reported by getUniqInfo, and applies the sheet once.
         EXPECT_FALSE(w.doInitObject(attri));  // the base's initObject
         EXPECT_EQ(w.objectName(), "probe");
         EXPECT_EQ(w.getValue("period"), "5");
         EXPECT_EQ(w.getId(), 11u);
         EXPECT_EQ(w.getUniqInfo().tabId, 2u);
         EXPECT_EQ(w.sheetsApplied, 1);
       }},
      {"the reload tick sees changed included files; the main file's text is kept",
       [] {
         CProbe w;
         // The main file pulls in debug_common.qss, which is where "color: red" comes from.
         w.file = "debug.qss";
         w.setQss();
         EXPECT_TRUE(w.styleSheet().contains("color: red"));
         WriteFile("Qss/debug_common.qss", "QWidget { color: green; }\n");
         // invokeMethod by name needs setQssTimerCome to be invokable. On the widget's own thread
         // it runs before returning.
         QMetaObject::invokeMethod(&w, "setQssTimerCome");
         EXPECT_TRUE(w.styleSheet().contains("color: green"));
         WriteFile("Qss/debug.qss", "QWidget#probe { border: 1px solid; }\n");
         QMetaObject::invokeMethod(&w, "setQssTimerCome");
         // After the main file is rewritten, the tick still yields its first text ("border:
         // none"); only the included file is read again.
         EXPECT_TRUE(w.styleSheet().contains("border: none"));
       }},
      {"both bases answer qt_metacast; the widget is a registered requester while it lives",
       [&bridge] {
         unsigned int id = 0;
         {
           CProbe w;
           // qt_metacast returns each interface's own subobject pointer, which may differ from &w.
           EXPECT_EQ(w.qt_metacast("IDataRequestDelegate"), static_cast<IDataRequestDelegate*>(&w));
           EXPECT_EQ(w.qt_metacast("IBroadcastClass"), static_cast<IBroadcastClass*>(&w));
           EXPECT_EQ(w.qt_metacast("CKWWidget"), static_cast<void*>(&w));
           id = w.dataID();
           EXPECT_TRUE(bridge.isExistRequest(id));
           // This answers true although recvBroadcast returned false.
           EXPECT_TRUE(w.delegateBroadcast(183, BROADCAST_DATA()));
         }
         // Destroying the widget removed its id from the registry the bridge reads.
         EXPECT_FALSE(bridge.isExistRequest(id));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

// A 120x80 grab is sampled at the centre and near the corner, so the #probe background must cover
// the whole widget in the palette's blue. The PNG is saved to the output folder.
TEST(KWWidget, AGrabShowsThePaletteColourNamedInItsStylesheet) {
  TESTSUPPORT_IN_PROGRAM_COPY(kSkin);
  testsupport::CQtApplication app;
  CProbe w;
  w.resize(120, 80);
  w.setQss();
  const QImage grab = w.grab().toImage();
  const QString png = testsupport::OutputFolder("qshellkit") + "/ckwwidget-palette-background.png";
  EXPECT_TRUE(grab.save(png));
  EXPECT_EQ(grab.pixel(60, 40), qRgb(30, 144, 255));
  EXPECT_EQ(grab.pixel(1, 1), qRgb(30, 144, 255));
}

}  // namespace
