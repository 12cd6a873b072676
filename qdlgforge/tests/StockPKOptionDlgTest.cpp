// The comparison-item option dialog on the offscreen platform, each test in a copy of this
// program inside an installation with the built skin and an item list of four groups and 40
// items, 12 of them shown: the rows and their buttons, the toggle and its last-item tip, save
// (button, Return, Enter), cancel, defaults, double clicks, the navigation column, a skin
// change and a picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <cstdlib>
#include <vector>

#include "PkInstalledSkin.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkFormulaLists.h"
#include "qdlgforge/pkdata/PkModuleDirectory.h"
#include "qdlgforge/pkdialogs/CStockPKOptionDlg.h"
#include "qdlgforge/pkdialogs/CStockPKOptionItemWidget.h"
#include "qshellkit/CKWBroadcastManager.h"
#include "qshellkit/CKWPaletteLoad.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

// The four top-level group names in list order; tests index into this array for row names and
// navigation button texts, so its order must match the order ItemList writes the groups.
const char* const kGroups[] = {"行情指标", "财务指标", "公司概况", "市场关注"};
// Shown by default: three items in every group.
const QSet<int> kDefaultIds = {10001, 10002, 10003, 10011, 10012, 10016, 10021, 10022, 10023, 10031, 10032, 10033};

// Builds one item element: the name is 指标 followed by id minus 10000 (10004 gives 指标4), and
// visible is 1 only for ids in kDefaultIds.
QString Item(int id) {
  return QString("<FormulaItem name=\"指标%1\" id=\"%2\" visible=\"%3\" itemReqType=\"1\"/>")
      .arg(id - 10000)
      .arg(id)
      .arg(kDefaultIds.contains(id) ? 1 : 0);
}

// Concatenates the elements for first through last inclusive; if first is greater than last the
// result is empty.
QString Items(int first, int last) {
  QString text;
  for (int id = first; id <= last; ++id) text += Item(id);
  return text;
}

// Groups 1, 3 and 4 hold ten items each; group 2 holds two sub-groups of five.
std::string ItemList() {
  // Group 2's items are split 10011–10015 and 10016–10020, so its three defaults fall as 10011 and
  // 10012 in the first sub-group and 10016 in the second.
  QString xml = "<StockPkFormulaList><FormulaGlobalOption highLightSel=\"0\"/>";
  xml += QString("<FormulaType name=\"%1\">%2</FormulaType>").arg(kGroups[0], Items(10001, 10010));
  xml += QString(
             "<FormulaType name=\"%1\"><FormulaSubType name=\"每股指标\">%2</FormulaSubType>"
             "<FormulaSubType name=\"盈利能力\">%3</FormulaSubType></FormulaType>")
             .arg(kGroups[1], Items(10011, 10015), Items(10016, 10020));
  xml += QString("<FormulaType name=\"%1\">%2</FormulaType>").arg(kGroups[2], Items(10021, 10030));
  xml += QString("<FormulaType name=\"%1\">%2</FormulaType>").arg(kGroups[3], Items(10031, 10040));
  return (xml + "</StockPkFormulaList>").toStdString();
}

// Starts from the built skin's files and adds the item list; entries in `more` are assigned
// afterwards, so one with the same path replaces a file set above.
std::map<std::string, std::string> Installation(const std::map<std::string, std::string>& more = {}) {
  std::map<std::string, std::string> files = PkInstalledSkin();
  files["config/StockPkFormulaList.xml"] = ItemList();
  for (const auto& [name, content] : more) files[name] = content;
  return files;
}

// Each space-separated id becomes a visible="1" entry; ids not named are left out rather than
// written as visible="0". An empty string still splits into one empty id.
std::string UserFile(const QString& visibleIds) {
  QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  <FormulaGlobalOption highLightSel=\"0\"/>\n";
  for (const QString& id : visibleIds.split(' ')) xml += QString("  <FormulaItem id=\"%1\" visible=\"1\"/>\n").arg(id);
  return (xml + "</Root>\n").toStdString();
}

// Written into the installation before start-up so the manager loads it as the guest user's saved
// selection.
const char kUserFileName[] = "config/user/guest/StockPkFormulaListUserSaved.xml";

QTreeWidget* Tree(QWidget* dialog) { return dialog->findChild<QTreeWidget*>("treeWidget"); }

// The row widgets in tree order (rows of an earlier show may still wait for deletion).
std::vector<CStockPKOptionItemWidget*> Rows(QWidget* dialog) {
  // Walks every item depth-first and takes its column-0 widget; an item without a widget of this
  // class gives a null entry, which is why RowOf checks each row.
  std::vector<CStockPKOptionItemWidget*> rows;
  QTreeWidget* tree = Tree(dialog);
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    rows.push_back(qobject_cast<CStockPKOptionItemWidget*>(tree->itemWidget(*it, 0)));
  return rows;
}

// Returns the first row carrying the id, or nullptr; callers use the result directly, so they only
// pass ids that exist in the list.
CStockPKOptionItemWidget* RowOf(QWidget* dialog, int id) {
  for (CStockPKOptionItemWidget* row : Rows(dialog))
    if (row && row->id() == id) return row;
  return nullptr;
}

QPushButton* Button(QWidget* row, const char* name) { return row->findChild<QPushButton*>(name); }
// Uses isHidden, the widget's own hidden flag, so the answer does not depend on whether the dialog
// or row is on screen.
bool Shows(QWidget* row, const char* button) { return Button(row, button) && !Button(row, button)->isHidden(); }

// The dialog's working selection: item rows have a non-zero id, and a row counts as selected when
// its delete button is showing; unlike RowOf this does not skip null rows.
QSet<int> SelectedRows(QWidget* dialog) {
  QSet<int> ids;
  for (CStockPKOptionItemWidget* row : Rows(dialog))
    if (row->id() && Shows(row, "btnItemDel")) ids.insert(row->id());
  return ids;
}

// The manager's committed selection; tests compare it with SelectedRows to tell an unsaved change
// in the dialog from a saved one.
QSet<int> VisibleIds() {
  QSet<int> ids;
  for (const FormulaItem& item : CStockPKDataManager::getInstance()->visibleFormulas()) ids.insert(item.id);
  return ids;
}

// Tests index the result as group i, relying on the buttons being created in group order.
QList<QPushButton*> NavigationButtons(QWidget* dialog) { return dialog->findChildren<QPushButton*>("btnNavigation"); }

// A list rather than a single text, so a test can check that exactly one button is checked.
QStringList CheckedNavigation(QWidget* dialog) {
  QStringList texts;
  for (QPushButton* button : NavigationButtons(dialog))
    if (button->isChecked()) texts << button->text();
  return texts;
}

QString ReadFile(const QString& path) { return QString::fromStdString(testsupport::ReadFile(path.toStdString())); }

// QRect's right and bottom are inclusive, so every pixel of the widget is scanned; the 0xffffff
// mask compares colour only and ignores alpha. An empty area gives false.
bool HasPixel(const QImage& image, const QRect& area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) return true;
  return false;
}

TEST(StockPKOptionDlg, AShowBuildsGroupsSubGroupsAndItemsWithTheirButtonsAndChecksTheFirstGroup) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  testsupport::CQtApplication app;
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  // Confirms the class's meta-object answers to its own name.
  EXPECT_EQ(dialog.qt_metacast("CStockPKOptionDlg"), static_cast<void*>(&dialog));
  EXPECT_EQ(dialog.qssFile(), "stockPKOptionDlg.qss");
  EXPECT_EQ(dialog.size(), QSize(350, 440));
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("对比项设置"));
  dialog.show();

  std::vector<CStockPKOptionItemWidget*> rows = Rows(&dialog);
  // Four group rows, two sub-group rows and one row for each of the 40 items.
  ASSERT_EQ(rows.size(), 4u + 2u + 40u);
  int groups = 0, subGroups = 0, deletes = 0, adds = 0;
  for (CStockPKOptionItemWidget* row : rows) {
    ASSERT_TRUE(row);
    // Group rows are told apart by object name; sub-group rows are the remaining rows with no id.
    if (row->objectName() == "widgetItemTop") {
      ++groups;
      EXPECT_EQ(row->height(), 26);
      EXPECT_TRUE(row->findChild<QLabel*>("labelItemIcon"));
    } else if (!row->id()) {
      ++subGroups;
      EXPECT_EQ(row->findChildren<QLabel*>("labelItemSub").size(), 2);
    }
    if (row->id()) {
      // Every item row shows exactly one of the two buttons.
      EXPECT_NE(Shows(row, "btnItemAdd"), Shows(row, "btnItemDel")) << row->id();
      deletes += Shows(row, "btnItemDel");
      adds += Shows(row, "btnItemAdd");
    } else {
      // Group and sub-group rows have no add button at all, hidden or not.
      EXPECT_FALSE(Button(row, "btnItemAdd"));
    }
  }
  EXPECT_EQ(groups, 4);
  EXPECT_EQ(subGroups, 2);
  // 12 delete buttons for the 12 defaults, and 40 − 12 = 28 add buttons.
  EXPECT_EQ(deletes, 12);
  EXPECT_EQ(adds, 28);
  EXPECT_EQ(SelectedRows(&dialog), kDefaultIds);
  // Tree order: a group, its sub-groups each with their items, then the next group.
  EXPECT_EQ(rows[11]->name(), kGroups[1]);
  EXPECT_EQ(rows[12]->name(), QString::fromUtf8("每股指标"));
  EXPECT_EQ(rows[13]->id(), 10011);
  // Group 1 takes row 0 and its ten items rows 1–10, so group 2 is row 11, 每股指标 row 12, its five
  // items rows 13–17, and 盈利能力 row 18.
  EXPECT_EQ(rows[18]->name(), QString::fromUtf8("盈利能力"));
  QTreeWidget* tree = Tree(&dialog);
  // Every row with children, whether group or sub-group, is expanded after a show.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->childCount()) {
      EXPECT_TRUE((*it)->isExpanded());
    }

  QList<QPushButton*> navigation = NavigationButtons(&dialog);
  ASSERT_EQ(navigation.size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(navigation[i]->text(), QString::fromUtf8(kGroups[i]));
  EXPECT_EQ(CheckedNavigation(&dialog), QStringList{QString::fromUtf8(kGroups[0])});
}

TEST(StockPKOptionDlg, TogglingKeepsOneItemSelectedAndCancelDropsTheWorkingSelection) {
  // The script answers the single message box this test expects with IDOK, and the transcript
  // records each box shown as one JSON line.
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{"script.txt", "IDOK\n"}}));
  const testsupport::CScopedEnv script("PLATFORM_MESSAGEBOX_SCRIPT", "script.txt");
  const testsupport::CScopedEnv transcriptFile("PLATFORM_MESSAGEBOX_TRANSCRIPT", "transcript.jsonl");
  testsupport::CQtApplication app;
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  dialog.show();

  // Deleting all but the last selected item works; deleting that one shows the tip only.
  const QList<int> selected = kDefaultIds.values();
  // QSet::values has no fixed order, so whichever id comes first is the one kept; the other eleven
  // are deleted.
  for (int id : selected.mid(1)) Button(RowOf(&dialog, id), "btnItemDel")->click();
  EXPECT_EQ(SelectedRows(&dialog), QSet<int>{selected[0]});
  // While more than one item stays selected no box is shown, so the transcript file is never
  // created.
  EXPECT_FALSE(QFile::exists("transcript.jsonl"));
  Button(RowOf(&dialog, selected[0]), "btnItemDel")->click();
  EXPECT_EQ(SelectedRows(&dialog), QSet<int>{selected[0]});
  const QString transcript = ReadFile("transcript.jsonl");
  EXPECT_EQ(transcript.count('\n'), 1) << transcript.toStdString();
  EXPECT_TRUE(transcript.contains("\"caption\":\"温馨提示\"")) << transcript.toStdString();
  EXPECT_TRUE(transcript.contains("\"text\":\"至少选择一个指标\"")) << transcript.toStdString();
  // The box type is matched as the number formed by the two flags.
  EXPECT_TRUE(transcript.contains(QString("\"type\":%1").arg(MB_OK | MB_ICONWARNING))) << transcript.toStdString();

  // An addition, then cancel: nothing saved, and the next show has the manager's selection.
  Button(RowOf(&dialog, 10040), "btnItemAdd")->click();
  EXPECT_TRUE(SelectedRows(&dialog).contains(10040));
  dialog.findChild<QPushButton*>("buttonCancel")->click();
  EXPECT_FALSE(dialog.isVisible());
  // Cancel writes no user file; the next show rebuilds its rows from the manager, which still
  // holds the defaults.
  EXPECT_FALSE(QFile::exists(pkUserFormulaListPath("guest")));
  dialog.show();
  EXPECT_EQ(SelectedRows(&dialog), kDefaultIds);
  EXPECT_EQ(VisibleIds(), kDefaultIds);
}

TEST(StockPKOptionDlg, SaveByButtonReturnOrEnterHandsTheSelectionToTheManagerAndCloses) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  testsupport::CQtApplication app;
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  const QString userFile = pkUserFormulaListPath("guest");
  struct Row {
    const char* how;
    int add, remove;
  } rows[] = {{"button", 10004, 10001}, {"Return", 10005, 10002}, {"Enter", 10040, 10033}};
  // The same dialog is shown again for each way, and every save commits to the manager, so the
  // expected set accumulates across iterations.
  QSet<int> expected = kDefaultIds;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    dialog.show();
    Button(RowOf(&dialog, row.add), "btnItemAdd")->click();
    Button(RowOf(&dialog, row.remove), "btnItemDel")->click();
    if (QString(row.how) == "button") dialog.findChild<QPushButton*>("buttonSave")->click();
    else QTest::keyClick(&dialog, QString(row.how) == "Return" ? Qt::Key_Return : Qt::Key_Enter);
    expected.insert(row.add);
    expected.remove(row.remove);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(VisibleIds(), expected);
    const QString saved = ReadFile(userFile);
    EXPECT_TRUE(saved.contains(QString("<FormulaItem id=\"%1\" visible=\"1\"/>").arg(row.add))) << saved.toStdString();
    // A saved file lists removed items with visible="0", unlike the user file this test support
    // writes.
    EXPECT_TRUE(saved.contains(QString("<FormulaItem id=\"%1\" visible=\"0\"/>").arg(row.remove)));
  }
  // Other keys are the dialog's own: Escape closes without saving.
  dialog.show();
  // 10010 is not a default, so this adds it to the working selection only; Escape then closes
  // without committing.
  Button(RowOf(&dialog, 10010), "btnItemAdd")->click();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(VisibleIds(), expected);
}

TEST(StockPKOptionDlg, DefaultsReplaceTheUsersSelectionAndSaveWritesThem) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{kUserFileName, UserFile("10005 10040")}}));
  testsupport::CQtApplication app;
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  dialog.show();
  // The dialog starts from the user's saved file, not from the list's defaults.
  EXPECT_EQ(SelectedRows(&dialog), (QSet<int>{10005, 10040}));
  dialog.findChild<QPushButton*>("buttonDefault")->click();
  EXPECT_EQ(SelectedRows(&dialog), kDefaultIds);
  // Defaults change only the working selection until a save.
  EXPECT_EQ(VisibleIds(), (QSet<int>{10005, 10040}));  // not saved yet
  dialog.findChild<QPushButton*>("buttonSave")->click();
  EXPECT_EQ(VisibleIds(), kDefaultIds);
  const QString saved = ReadFile(pkUserFormulaListPath("guest"));
  EXPECT_EQ(saved.count("visible=\"1\""), 12) << saved.toStdString();
  // The item the user had chosen is written back as not visible.
  EXPECT_TRUE(saved.contains("<FormulaItem id=\"10040\" visible=\"0\"/>"));
}

TEST(StockPKOptionDlg, ADoubleClickTogglesAnItemRowAndLeavesGroupRowsAlone) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  testsupport::CQtApplication app;
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  dialog.show();
  std::vector<CStockPKOptionItemWidget*> rows = Rows(&dialog);
  // rows[0] is group 1's row and rows[12] the sub-group 每股指标.
  for (QWidget* groupRow : {static_cast<QWidget*>(rows[0]), static_cast<QWidget*>(rows[12])}) {  // group, sub-group
    QTest::mouseDClick(groupRow, Qt::LeftButton);
    // Each group row is double-clicked both on itself and on its last label child.
    QTest::mouseDClick(groupRow->findChildren<QLabel*>().last(), Qt::LeftButton);
  }
  EXPECT_EQ(SelectedRows(&dialog), kDefaultIds);

  // On an item's name or beside it; a right double click does nothing.
  CStockPKOptionItemWidget* item = RowOf(&dialog, 10004);
  // 10004 is not a default, so a left double click on its label adds it.
  QTest::mouseDClick(item->findChild<QLabel*>(), Qt::LeftButton);
  EXPECT_TRUE(SelectedRows(&dialog).contains(10004));
  QTest::mouseDClick(item, Qt::RightButton);
  EXPECT_TRUE(SelectedRows(&dialog).contains(10004));
  // A left double click beside the name removes it again, giving back the defaults.
  QTest::mouseDClick(item, Qt::LeftButton);
  EXPECT_EQ(SelectedRows(&dialog), kDefaultIds);
}

TEST(StockPKOptionDlg, TheCheckedNavigationButtonFollowsTheGroupAtTheTopOfTheTree) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  testsupport::CQtApplication app;
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  dialog.show();
  QTreeWidget* tree = Tree(&dialog);
  QList<QPushButton*> navigation = NavigationButtons(&dialog);
  ASSERT_EQ(navigation.size(), 4);

  // Scrolling the third group to the top.
  tree->scrollToItem(tree->topLevelItem(2), QAbstractItemView::PositionAtTop);
  EXPECT_EQ(CheckedNavigation(&dialog), QStringList{QString::fromUtf8(kGroups[2])});
  // Scrolling into the middle of the second group's rows.
  tree->scrollToItem(tree->topLevelItem(1)->child(1)->child(2), QAbstractItemView::PositionAtTop);
  EXPECT_EQ(CheckedNavigation(&dialog), QStringList{QString::fromUtf8(kGroups[1])});

  // A click brings its group to the top; a second click on the checked button keeps it checked.
  for (int click : {0, 2, 2}) {
    SCOPED_TRACE(click);
    navigation[click]->click();
    // itemAt(0, 0) is the item at the viewport's top-left, that is, the row scrolled to the top.
    EXPECT_EQ(tree->itemAt(0, 0), tree->topLevelItem(click));
    EXPECT_EQ(CheckedNavigation(&dialog), QStringList{QString::fromUtf8(kGroups[click])});
  }
}

TEST(StockPKOptionDlg, NavigationButtonsAreMadeForNewGroupsAndHiddenWhenSurplus) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  testsupport::CQtApplication app;
  CStockPKDataManager* manager = CStockPKDataManager::getInstance();
  const QVector<FormulaType> all = manager->formulaTypes();
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  struct Row {
    int groups;
    int made;
  } rows[] = {{3, 3}, {4, 4}, {2, 4}, {0, 4}};
  QList<QPushButton*> first;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.groups);
    // Replaces the manager's group list with its first N groups before the dialog's next show
    // reads it.
    CPkManagerState(*manager).m_vecFormulaType = all.mid(0, row.groups);
    dialog.show();
    QList<QPushButton*> navigation = NavigationButtons(&dialog);
    ASSERT_EQ(navigation.size(), row.made);
    // Pointer equality shows the buttons of an earlier show are reused.
    for (int i = 0; i < first.size(); ++i) EXPECT_EQ(navigation[i], first[i]);  // kept, never remade
    for (int i = 0; i < row.made; ++i) {
      // Buttons beyond the current group count are hidden and their text cleared.
      EXPECT_EQ(navigation[i]->isHidden(), i >= row.groups);
      EXPECT_EQ(navigation[i]->text(), i < row.groups ? QString::fromUtf8(kGroups[i]) : QString());
    }
    EXPECT_EQ(Tree(&dialog)->topLevelItemCount(), row.groups);
    first = navigation;
    // Closed between steps so that each show rebuilds from the changed list.
    dialog.close();
  }
}

TEST(StockPKOptionDlg, ASkinChangeAppliesTheStylesheetOfTheNewSkin) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  testsupport::CQtApplication app;
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  dialog.show();
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  ASSERT_TRUE(palette);
  // The navigation background colour of the skin in use at start-up.
  const QString dark = palette->getCustomColorString("pkOption.navigation.background");
  EXPECT_TRUE(dialog.styleSheet().contains("QPushButton#btnItemAdd")) << dialog.styleSheet().toStdString();
  EXPECT_TRUE(dialog.styleSheet().contains(dark));

  CKWPaletteLoad::setPaletteStyle(false, CLIENT_SKIN_WHITE);
  const QString white = palette->getCustomColorString("pkOption.navigation.background");
  // The two skins must differ here, or the checks below would prove nothing.
  ASSERT_NE(white, dark);
  // Changing the palette alone does not restyle an open dialog.
  EXPECT_FALSE(dialog.styleSheet().contains(white));
  // The broadcast of type 135 with empty data is what makes the dialog apply the new skin's
  // stylesheet.
  CKWBroadcastManager::getInstance().broadcastMsg(135, BROADCAST_DATA());
  EXPECT_TRUE(dialog.styleSheet().contains(white)) << dialog.styleSheet().toStdString();
}

TEST(StockPKOptionDlg, APictureShowsTheItemButtonsAndTheFramesCloseButton) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  testsupport::CQtApplication app;
  CStockPKOptionDlg dialog{*CStockPKDataManager::getInstance()};
  dialog.move(40, 40);
  dialog.show();
  // Waits until the window is exposed, so the grab shows a painted window.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
  const QImage grab = dialog.grab().toImage();
  // Keeps the picture in the output folder for inspection; the check only requires that saving
  // succeeded.
  EXPECT_TRUE(grab.save(testsupport::OutputFolder("qdlgforge") + "/stock-pk-option.png"));

  // The icons' grey, drawn in the buttons (an unstyled button would be an empty square).
  const QRgb grey = qRgb(160, 164, 170);
  // Maps a widget's origin into dialog coordinates, the coordinate system of the grabbed image.
  auto area = [&](QWidget* widget) { return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size()); };
  // 10001 is a default and so shows its delete button; 10004 is not and shows its add button.
  EXPECT_TRUE(HasPixel(grab, area(Button(RowOf(&dialog, 10001), "btnItemDel")), grey));
  EXPECT_TRUE(HasPixel(grab, area(Button(RowOf(&dialog, 10004), "btnItemAdd")), grey));
  EXPECT_TRUE(HasPixel(grab, area(dialog.findChild<QPushButton*>("dlgCloseBtn")), grey));
  // The checked navigation button in the skin's accent.
  const QColor accent =
      *CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST)->getCustomColor("pkOption.navigation.checked");
  QPushButton* first = NavigationButtons(&dialog).first();
  // Samples two pixels inside the first navigation button, which is checked after a show.
  EXPECT_EQ(QColor(grab.pixel(first->mapTo(&dialog, QPoint(2, 2)))), accent);
}

}  // namespace
