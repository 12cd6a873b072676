// The comparison table as the PK page shows it (offscreen, the installed skin), over DataHub's
// centre and a testbed-server with the PK sample data, the server's time pinned to
// 2025-11-14 15:30 at UTC+8 (2025三季报 preselected): which stocks it keeps and hands on, the
// values in its cells, removing a stock, the report-period list, broadcast 237, hide and show,
// the add dialog cancelled, the frozen panes, and a picture.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "CPackager.h"
#include "IQDlgForge.h"
#include "elementkit/IElementEventProcessor.h"
#include "PkInstalledSkin.h"
#include "PkDataTestSupport.h"
#include "PkTableTestSupport.h"
#include "qdlgforge/pkelements/CExComboBox.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qdlgforge/pklist/StockPKDelegate.h"
#include "qdlgforge/pklist/StockPKModel.h"
#include "testsupport/ScopedEnv.h"

namespace {

using pktable::Stock;
using pktable::Stocks;

// Rows: 1 最新价, 2 人气排名 (10015), 3 PEG (10036), 4 the section, 5 每股收益 (10070).
const char kList[] =
    "<StockPkFormulaList>"
    "<FormulaType name=\"行情指标\">"
    "<FormulaItem id=\"10001\" name=\"最新价\" unit=\"元\" itemReqType=\"0\" highLightType=\"0\" visible=\"1\"/>"
    "</FormulaType>"
    "<FormulaType name=\"市场关注\">"
    "<FormulaItem id=\"10015\" name=\"人气排名\" reqType=\"POPULARITY_RANK\" itemReqType=\"1\" highLightType=\"2\" "
    "visible=\"1\"/>"
    "<FormulaItem id=\"10036\" name=\"PEG\" reqType=\"PEG_PK\" itemReqType=\"1\" highLightType=\"3\" visible=\"1\"/>"
    "</FormulaType>"
    "<FormulaType name=\"财务指标\"><FormulaSubType name=\"每股指标\">"
    "<FormulaItem id=\"10070\" name=\"每股收益\" reqType=\"EPSJB\" unit=\"元\" itemReqType=\"3\" highLightType=\"1\" "
    "visible=\"1\"/>"
    "</FormulaSubType></FormulaType></StockPkFormulaList>";

std::map<std::string, std::string> Installation() {
  std::map<std::string, std::string> files = pktest::Installation(kList);
  files.merge(PkInstalledSkin());
  return files;
}

#define PK_TABLE_IN_INSTALLATION() TESTSUPPORT_IN_PROGRAM_COPY(Installation())

qint64 at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch(); }

const STOCK_DEFINE kA = Stock(1, "600000"), kB = Stock(1, "600036"), kC = Stock(1, "601318"), kD = Stock(1, "600519"),
                   kE = Stock(1, "600900"), kF = Stock(0, "000001"), kUnknown = Stock(0, "999999"),
                   kHk = Stock(5, "02618");

// UTC+8, the centre over the sample data, its clock pinned.
class CWorld {
 public:
  CWorld() { EXPECT_TRUE(centre.Control().PinServerTime(at("2025-11-14T15:30:00+08:00"))); }
  testsupport::CScopedTimeZone zone{"CST-8"};
  pktest::CPkCentre centre;
};

// A table shown at a fixed size with a model tester watching its model.
class CShownTable {
 public:
  CShownTable() : tester(table.model(), QAbstractItemModelTester::FailureReportingMode::Fatal) {
    table.setObjectName("widgetPkList");
    table.setGeometry(0, 0, 900, 400);
    table.show();
  }
  QString cell(int row, int column) const { return table.model()->data(table.model()->index(row, column)).toString(); }
  // Waits until the cell shows `text`.
  bool waitFor(int row, int column, const QString& text) {
    return testsupport::PumpUntil([&] { return cell(row, column) == text; });
  }
  CStockPKList table{*CStockPKDataManager::getInstance()};
  QAbstractItemModelTester tester;
};

// The server was asked for the finance report of `period`.
bool asksFor(const pktest::CPkCentre& centre, const char* period) {
  const std::string wanted = std::string("(REPORT_DATE_NAME=\"") + period + "\")";
  for (const std::string& query : centre.ServerQueries())
    if (query.find(wanted) != std::string::npos) return true;
  return false;
}

CStockPKDataManager& manager() { return *CStockPKDataManager::getInstance(); }

TEST(CStockPKList, SevenStocksWithAnUnknownSecondKeepAndHandOnTheFirstFiveKnown) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({kA, kUnknown, kB, kC, kD, kE, kF}), true);
  const QVector<STOCK_DEFINE> expected = Stocks({kA, kB, kC, kD, kE});
  EXPECT_EQ(table.stocks(), expected);
  EXPECT_EQ(table.model()->m_vecStock, expected);
  EXPECT_EQ(manager().currentStocks(), expected);
  EXPECT_EQ(table.model()->columnCount(), 8);
  EXPECT_EQ(shown.cell(0, 3), QStringLiteral("600036\n海陵银行"));
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 1);
  EXPECT_TRUE(table.reportComboBox()->isVisible());
  // The sample values arrive by HTTP: the popularity rank, the PEG and the EPS of 2025三季报.
  EXPECT_TRUE(shown.waitFor(2, 2, "295"));
  EXPECT_TRUE(shown.waitFor(2, 3, "3875"));
  EXPECT_TRUE(shown.waitFor(3, 2, "0.26"));
  EXPECT_TRUE(shown.waitFor(5, 2, "1.3079"));

  // An empty list drops every column and reaches the manager; the period list keeps its state.
  table.setStocks({}, false);
  EXPECT_TRUE(table.stocks().isEmpty());
  EXPECT_TRUE(manager().currentStocks().isEmpty());
  EXPECT_EQ(table.model()->columnCount(), 3);
  EXPECT_TRUE(table.reportComboBox()->isVisible());
}

// The third stock's values move into the second column at once; with a Hong Kong stock third,
// which the data manager does not take and never announces, its own "--" moves.
TEST(CStockPKList, RemovingTheMiddleStockMovesTheThirdsValuesIntoTheSecondColumn) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  for (const STOCK_DEFINE& third : {kC, kHk}) {
    SCOPED_TRACE(third.code);
    CShownTable shown;
    CStockPKList& table = shown.table;
    table.setStocks(Stocks({kA, kB, third}), true);
    ASSERT_TRUE(shown.waitFor(2, 3, "3875"));
    const QString thirdRank = third == kC ? QStringLiteral("1106") : QStringLiteral("--");
    ASSERT_TRUE(shown.waitFor(2, 4, thirdRank));

    emit table.delegate()->signalRemoveColumn(3);
    EXPECT_EQ(table.model()->columnCount(), 5);
    EXPECT_EQ(table.stocks(), Stocks({kA, third}));
    EXPECT_EQ(shown.cell(2, 3), thirdRank);
    EXPECT_EQ(shown.cell(2, 2), QStringLiteral("295"));
    EXPECT_EQ(shown.cell(0, 3).section('\n', 0, 0), QString::fromLatin1(third.code));
    testsupport::PumpFor(std::chrono::milliseconds(100));  // whatever the manager announces later keeps it so
    EXPECT_EQ(shown.cell(2, 3), thirdRank);

    emit table.delegate()->signalRemoveColumn(7);  // no stock column: nothing changes
    EXPECT_EQ(table.model()->columnCount(), 5);
  }
}

TEST(CStockPKList, ThePeriodListIgnoresTheWheelAndOnlyANewChoiceAsksTheServer) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({kA, kB}), true);
  ASSERT_TRUE(shown.waitFor(5, 2, "1.3079"));
  CExComboBox* combo = table.reportComboBox();
  ASSERT_EQ(combo->count(), 7);
  EXPECT_EQ(combo->currentText(), QStringLiteral("2025三季报"));
  EXPECT_EQ(table.model()->m_strReport, QStringLiteral("2025三季报"));

  QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(combo, &wheel);
  EXPECT_EQ(combo->currentIndex(), 0);

  const size_t asked = world.centre.Requests(31).size();
  emit combo->currentIndexChanged(0);  // the current period again
  testsupport::PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(world.centre.Requests(31).size(), asked);

  combo->setCurrentIndex(1);
  EXPECT_EQ(table.reportPeriod(), QStringLiteral("2025中报"));
  EXPECT_EQ(table.model()->m_strReport, QStringLiteral("2025中报"));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return asksFor(world.centre, "2025中报"); }));
  EXPECT_TRUE(shown.waitFor(5, 2, "0.8660")) << shown.cell(5, 2).toStdString();
}

TEST(CStockPKList, Broadcast237MovesListCellsAndRequestToTheNewPreselection) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({kA}), true);
  ASSERT_TRUE(shown.waitFor(5, 2, "1.3079"));
  CExComboBox* combo = table.reportComboBox();
  QSignalSpy indexChanged(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));

  ASSERT_TRUE(world.centre.Control().PinServerTime(0));  // no time: nothing moves
  table.recvBroadcast(237, BROADCAST_DATA());
  EXPECT_EQ(table.reportPeriod(), QStringLiteral("2025三季报"));

  ASSERT_TRUE(world.centre.Control().PinServerTime(at("2026-05-06T09:00:00+08:00")));
  table.recvBroadcast(237, BROADCAST_DATA());
  EXPECT_EQ(table.reportPeriod(), QStringLiteral("2025年报"));
  EXPECT_EQ(table.model()->m_strReport, QStringLiteral("2025年报"));
  EXPECT_EQ(combo->itemText(0), QStringLiteral("2026一季报"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("2025年报"));
  EXPECT_EQ(indexChanged.count(), 0);  // filled with its signals blocked
  EXPECT_EQ(manager().currentReport(), QStringLiteral("2025年报"));
  // The sample data has no 2025年报: asked for, answered empty, shown as "--".
  EXPECT_TRUE(testsupport::PumpUntil([&] { return asksFor(world.centre, "2025年报"); }));
  EXPECT_EQ(shown.cell(5, 2), QStringLiteral("--"));
}

TEST(CStockPKList, HidingStopsThePushAndShowingHandsTheStocksAgainFromRowOne) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({kA, kB}), true);
  QSignalSpy announced(&manager(), &CStockPKDataManager::currentSelectedFormulaChanged);
  table.tableView()->setCurrentIndex(table.model()->index(3, 2));
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 3);
  ASSERT_EQ(announced.count(), 1);
  EXPECT_EQ(announced[0][0].value<STOCK_PK_FORMULA_ID>(), 10036);
  table.tableView()->setCurrentIndex(table.model()->index(4, 2));  // the section row: nothing
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 3);
  EXPECT_EQ(announced.count(), 1);
  const size_t pushes = world.centre.Requests(105).size();
  ASSERT_GE(pushes, 1u);

  table.hide();
  std::vector<QJsonObject> sent = world.centre.Requests(105);
  ASSERT_EQ(sent.size(), pushes + 1);
  EXPECT_EQ(sent.back()["subCommand"].toInt(), 2);

  table.show();
  sent = world.centre.Requests(105);
  ASSERT_EQ(sent.size(), pushes + 2);
  EXPECT_EQ(sent.back()["subCommand"].toInt(), 0);
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 1);
  ASSERT_EQ(announced.count(), 2);
  EXPECT_EQ(announced[1][0].value<STOCK_PK_FORMULA_ID>(), 10001);
  EXPECT_EQ(manager().currentStocks(), Stocks({kA, kB}));
}

// The selected item keeps its selection where it moves to; when it is gone, row 1 is selected and
// announced. The period list follows the section row.
TEST(CStockPKList, AnItemListChangeKeepsTheSelectedItem) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({kA, kB}), true);
  table.tableView()->setCurrentIndex(table.model()->index(3, 2));
  ASSERT_EQ(table.model()->formulaIdAt(3), 10036);
  QSignalSpy announced(&manager(), &CStockPKDataManager::currentSelectedFormulaChanged);

  ASSERT_TRUE(manager().applySelectedFormulaItems({10015, 10036, 10070}));
  EXPECT_EQ(table.model()->formulaIdAt(2), 10036);
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 2);
  EXPECT_EQ(announced.count(), 0);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        return table.reportComboBox()->isVisible() &&
               table.frozenTableView()->indexWidget(table.model()->index(3, 1)) != nullptr;
      },
      std::chrono::seconds(5)));
  EXPECT_TRUE(shown.waitFor(2, 3, "0.21"));  // values of the rows' new places

  ASSERT_TRUE(manager().applySelectedFormulaItems({10001, 10015, 10070}));
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 1);
  ASSERT_EQ(announced.count(), 1);
  EXPECT_EQ(announced[0][0].value<STOCK_PK_FORMULA_ID>(), 10001);
}

// A factory whose add dialog is cancelled after rewriting the list it was handed.
class CCancellingFactory : public IQDlgForge {
 public:
  class CDialog : public QDialog {
   public:
    using QDialog::QDialog;
    int exec() override { return QDialog::Rejected; }
  };
  QDialog* getDialog(int type, QWidget* parent) override {
    ++asked;
    if (!dialog) dialog = new CDialog(parent);
    return type == DIALOG_TYPE_ADD_PK_STOCKS ? dialog : nullptr;
  }
  QDialog* getDialogByHwnd(int, HWND) override { return nullptr; }
  QDialog* findDialog(int, QWidget*) override { return nullptr; }
  HWND findDialogWnd(int, HWND) override { return nullptr; }
  bool setDialogParam(int, QWidget*, const void* param) override {
    auto* packager =
        dynamic_cast<CPackager<std::vector<_STOCK_DEFINE>*>*>(static_cast<IUnknown*>(const_cast<void*>(param)));
    if (!packager) return false;
    handed = packager->m_data->size();
    packager->m_data->clear();
    return true;
  }
  bool setDialogParamByHwnd(int, HWND, const void*) override { return false; }

  QDialog* dialog = nullptr;
  int asked = 0;
  size_t handed = 0;
};

TEST(CStockPKList, ACancelledAddDialogChangesNothing) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  CComPtr<CCancellingFactory> factory(new CCancellingFactory());
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, factory);
  {
    CShownTable shown;
    CStockPKList& table = shown.table;
    table.setStocks(Stocks({kA, kB}), true);
    const size_t requests = world.centre.Requests(31).size();
    emit table.delegate()->signalAddColumn();
    EXPECT_EQ(factory->asked, 1);
    EXPECT_EQ(factory->handed, 2u);
    EXPECT_EQ(table.stocks(), Stocks({kA, kB}));
    EXPECT_EQ(table.model()->columnCount(), 5);
    EXPECT_EQ(manager().currentStocks(), Stocks({kA, kB}));
    EXPECT_EQ(world.centre.Requests(31).size(), requests);
  }
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, nullptr);
}

TEST(CStockPKList, FrozenPanesCoverTheFirstTwoColumnsAndTheHeaderRow) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({kA, kB, kC}), true);
  // The frozen panes follow the table's layout once its events have run.
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    const QSize viewport = table.tableView()->viewport()->size();
    return table.frozenTableView()->geometry() == QRect(0, 0, 260, viewport.height()) &&
           table.frozenTopTableView()->geometry() == QRect(0, 0, viewport.width(), 60);
  }));
  const QSize viewport = table.tableView()->viewport()->size();
  EXPECT_EQ(table.frozenTableView()->geometry(), QRect(0, 0, 260, viewport.height()));
  EXPECT_EQ(table.frozenTopTableView()->geometry(), QRect(0, 0, viewport.width(), 60));
  EXPECT_EQ(table.frozenTopLeftTableView()->geometry(), QRect(0, 0, 260, 60));
  for (int c = 2; c < 6; ++c) {
    EXPECT_TRUE(table.frozenTableView()->isColumnHidden(c)) << c;
    EXPECT_TRUE(table.frozenTopLeftTableView()->isColumnHidden(c)) << c;
    EXPECT_FALSE(table.frozenTopTableView()->isColumnHidden(c)) << c;
  }
  EXPECT_TRUE(table.frozenTopTableView()->isRowHidden(1));
  EXPECT_FALSE(table.frozenTableView()->isRowHidden(1));
  EXPECT_EQ(table.frozenTableView()->selectionModel(), table.tableView()->selectionModel());
  // The period list sits in the section row's item cell of the frozen columns.
  const QRect sectionCell = table.frozenTableView()->visualRect(table.model()->index(4, 1));
  const QPoint comboAt = table.reportComboBox()->mapTo(table.frozenTableView()->viewport(), QPoint(0, 0));
  EXPECT_TRUE(sectionCell.contains(comboAt)) << comboAt.x() << "," << comboAt.y();

  table.resize(900, 150);  // rows below the fold
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return table.tableView()->verticalScrollBar()->maximum() > 20 &&
           table.frozenTableView()->geometry().height() == table.tableView()->viewport()->height();
  }));
  ASSERT_GT(table.tableView()->verticalScrollBar()->maximum(), 20);
  EXPECT_EQ(table.frozenTableView()->geometry().height(), table.tableView()->viewport()->height());
  table.tableView()->verticalScrollBar()->setValue(20);
  EXPECT_EQ(table.frozenTableView()->verticalScrollBar()->value(), 20);
}

TEST(CStockPKList, APictureOfThreeStocksWithHighlighting) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({kA, kB, kC}), true);
  emit table.delegate()->signalToggleHighlight();
  EXPECT_TRUE(manager().highLightSel());
  ASSERT_TRUE(shown.waitFor(2, 4, "1106"));
  // The lowest popularity rank is best: 600000's 295.
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return table.model()->data(table.model()->index(2, 2), StockPKBestRole).toBool(); }));
  EXPECT_FALSE(table.model()->data(table.model()->index(2, 3), StockPKBestRole).toBool());
  QApplication::processEvents();  // the layout the last answers asked for, before the picture
  const QImage image = table.grab().toImage();
  EXPECT_TRUE(image.save(testsupport::OutputFolder("qdlgforge") + "/pk-table.png"));
}

// Sideways the values scroll per pixel beside the frozen columns, never beneath them, and a
// table whose columns all fit has no scroll bar.
TEST(CStockPKList, SidewaysTheValuesScrollPerPixelBesideTheFrozenColumns) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  CFrozenTableView* view = table.tableView();
  const QModelIndex firstStock = table.model()->index(1, 2);

  table.setStocks(Stocks({kA}), true);  // 80 + 180 + 100 + 100 in 900 pixels
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return view->visualRect(firstStock).left() == 260; }, std::chrono::seconds(5)));
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());

  table.setStocks(Stocks({kA, kB, kC, kD, kE}), true);
  table.resize(600, 400);
  const int lastColumn = table.model()->columnCount() - 1;
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return view->horizontalScrollBar()->isVisible(); }, std::chrono::seconds(5)));
  const int total = view->horizontalHeader()->length();
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), total - view->viewport()->width());
  for (int value : {1, 37, view->horizontalScrollBar()->maximum()}) {
    view->horizontalScrollBar()->setValue(value);
    EXPECT_EQ(view->visualRect(firstStock).left(), 260 - value) << value;
    // The heading row follows; the frozen columns and their corner stay.
    EXPECT_EQ(table.frozenTopTableView()->visualRect(table.model()->index(0, 2)).left(), 260 - value) << value;
    EXPECT_EQ(table.frozenTableView()->visualRect(table.model()->index(1, 1)).left(), 80) << value;
    EXPECT_EQ(table.frozenTopLeftTableView()->visualRect(table.model()->index(0, 1)).left(), 80) << value;
  }
  EXPECT_EQ(view->visualRect(table.model()->index(1, lastColumn)).right() + 1, view->viewport()->width());

  // A stock column scrolled to stands beside the frozen columns, whichever way it comes from.
  view->scrollTo(table.model()->index(1, 3));
  EXPECT_EQ(view->visualRect(table.model()->index(1, 3)).left(), 260);
  view->horizontalScrollBar()->setValue(0);
  view->scrollTo(table.model()->index(1, lastColumn));
  EXPECT_EQ(view->visualRect(table.model()->index(1, lastColumn)).right() + 1, view->viewport()->width());
  view->scrollTo(table.model()->index(1, 1));  // a frozen cell: nothing scrolls
  EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->maximum());
}

// Column 0 shows each group's name once over its rows, in both views that hold it, and again
// after the item list changes.
TEST(CStockPKList, TheGroupColumnSpansEachGroupsRows) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  for (QTableView* view : {static_cast<QTableView*>(table.tableView()), table.frozenTableView()}) {
    EXPECT_EQ(view->rowSpan(1, 0), 1);  // 行情指标: one item
    EXPECT_EQ(view->rowSpan(2, 0), 2);  // 市场关注: 人气排名 and PEG
    EXPECT_EQ(view->rowSpan(4, 0), 1);  // the section row
  }
  ASSERT_TRUE(manager().applySelectedFormulaItems({10001, 10015, 10036, 10070}));
  ASSERT_TRUE(manager().applySelectedFormulaItems({10015, 10036, 10070}));
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return table.frozenTableView()->rowSpan(1, 0) == 2; }, std::chrono::seconds(5)));
  EXPECT_EQ(table.frozenTableView()->rowSpan(3, 0), 1);  // the section row
}

// The mouse leaving the table clears the heading's hover: the icon's normal image, the tip gone.
TEST(CStockPKList, LeavingTheTableClearsTheHover) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({kA, kB}), true);
  QTableView* heading = table.frozenTopLeftTableView();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return heading->visualRect(table.model()->index(0, 1)).width() == 180; },
                                     std::chrono::seconds(5)));
  const QRect itemCell = heading->visualRect(table.model()->index(0, 1));
  // The tip icon after "高亮最优" in the lower half of the item column's heading cell.
  const int text = heading->fontMetrics().horizontalAdvance(QStringLiteral("高亮最优"));
  const QPoint tipIcon(itemCell.left() + text + 34 + 7, itemCell.top() + itemCell.height() * 3 / 4);
  QTest::mouseMove(heading->viewport(), tipIcon);
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return table.delegate()->m_nHoverPart == HoverTip; }, std::chrono::seconds(5)));
  EXPECT_TRUE(table.tipLabel()->isVisible());

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&table, &leave);
  EXPECT_EQ(table.delegate()->m_nHoverPart, HoverNone);
  EXPECT_EQ(table.delegate()->m_nHoverColumn, -1);
  EXPECT_FALSE(table.tipLabel()->isVisible());
}

// A factory that notes which dialogs the table asks for and runs.
class CRecordingFactory : public CCancellingFactory {
 public:
  class COptionDialog : public QDialog {
   public:
    explicit COptionDialog(QWidget* parent, int& runs) : QDialog(parent), m_runs(runs) {}
    int exec() override {
      ++m_runs;
      return QDialog::Accepted;
    }
    int& m_runs;
  };
  QDialog* getDialog(int type, QWidget* parent) override {
    types.push_back(type);
    if (type != DIALOG_TYPE_STOCK_PK_OPTION) return CCancellingFactory::getDialog(type, parent);
    if (!options) options = new COptionDialog(parent, optionRuns);
    return options;
  }
  std::vector<int> types;
  QDialog* options = nullptr;
  int optionRuns = 0;
};

// A processor of the host's element commands that keeps what it is asked.
class CRecordingProcessor : public IElementEventProcessor {
 public:
  void ProcessElementEvent(int source, const char* command, const char* params, const char* kind, int, int) override {
    calls.push_back(std::to_string(source) + "|" + command + "|" + params + "|" + kind);
  }
  std::vector<std::string> calls;
};

// The heading's settings icon opens the item options; a stock's name asks the host for its
// chart; neither touches the stocks.
TEST(CStockPKList, TheHeadingOpensTheOptionsAndAStocksChart) {
  PK_TABLE_IN_INSTALLATION();
  CWorld world;
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  CComPtr<CRecordingFactory> factory(new CRecordingFactory());
  CComPtr<CRecordingProcessor> processor(new CRecordingProcessor());
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, factory);
  CGlobalEnv::SetMember(env->m_pElementEventProcessor, processor);
  {
    CShownTable shown;
    CStockPKList& table = shown.table;
    table.setStocks(Stocks({kA, kF}), true);
    emit table.delegate()->signalOpenSettings();
    EXPECT_EQ(factory->types, std::vector<int>{DIALOG_TYPE_STOCK_PK_OPTION});
    EXPECT_EQ(factory->optionRuns, 1);

    emit table.delegate()->signalJumpToStock(3);
    emit table.delegate()->signalJumpToStock(1);  // no stock column: the host is not asked
    const std::vector<std::string> expected = {
        "0|fszs|<params><code>000001</code><market>0</market><change_style_with_cyc>1</change_style_with_cyc>"
        "</params>|COMMAND"};
    EXPECT_EQ(processor->calls, expected);
    EXPECT_EQ(table.stocks(), Stocks({kA, kF}));
  }
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, nullptr);
  CGlobalEnv::SetMember(env->m_pElementEventProcessor, nullptr);
}

}  // namespace
