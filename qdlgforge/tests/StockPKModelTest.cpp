// The comparison table's model over the data manager of a small installation: rows from the
// visible item tree, stock columns, header texts from the market-data centre, the cells' roles
// and what each change announces. QAbstractItemModelTester watches the model in every test.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "PkTableTestSupport.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pklist/StockPKModel.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

using pktable::Stock;

// Quote items, then a finance group whose first sub-group shows nothing.
const std::map<std::string, std::string> kInstallation = {
    {"config/StockPkFormulaList.xml",
     "<StockPkFormulaList>"
     "<FormulaType name=\"行情指标\">"
     "<FormulaItem id=\"10001\" name=\"最新价\" unit=\"元\" itemReqType=\"0\" visible=\"1\"/>"
     "<FormulaItem id=\"10002\" name=\"涨跌幅\" unit=\"%\" itemReqType=\"0\" visible=\"1\"/>"
     "<FormulaItem id=\"10005\" name=\"流通市值\" unit=\"元\" itemReqType=\"0\" visible=\"0\"/>"
     "<FormulaItem id=\"10031\" name=\"市盈率\" unit=\"\" itemReqType=\"0\" visible=\"1\"/>"
     "</FormulaType>"
     "<FormulaType name=\"财务指标\">"
     "<FormulaSubType name=\"每股指标\"><FormulaItem id=\"10070\" name=\"每股收益\" itemReqType=\"3\" visible=\"0\"/>"
     "</FormulaSubType>"
     "<FormulaSubType name=\"规模指标\">"
     "<FormulaItem id=\"10080\" name=\"营业总收入\" unit=\"元\" itemReqType=\"3\" visible=\"1\"/>"
     "<FormulaItem id=\"10081\" name=\"净利润\" unit=\"元\" itemReqType=\"3\" visible=\"1\"/>"
     "</FormulaSubType>"
     "<FormulaSubType name=\"盈利能力\">"
     "<FormulaItem id=\"10095\" name=\"毛利率\" unit=\"%\" itemReqType=\"3\" visible=\"1\"/>"
     "</FormulaSubType>"
     "</FormulaType></StockPkFormulaList>"},
};

// Converts the cell's value for the given role to text, so a cell with no value reads as an empty
// string.
QString text(const StockPKModel& model, int row, int column, int role = Qt::DisplayRole) {
  return model.data(model.index(row, column), role).toString();
}

// Row 0 is the header. The quote group shows 10001, 10002 and 10031; 10005 is hidden. The finance
// group's first sub-group holds only the hidden 10070, so the section row comes just before 规模指标.
TEST(StockPKModel, RowsFollowTheVisibleTreeWithOneSectionBeforeTheFirstShownFinanceSubGroup) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  StockPKModel model{*CStockPKDataManager::getInstance()};
  // The tester exists before rebuildRows, so it also checks the signals the rebuild sends. Fatal
  // mode stops the test at the first inconsistency.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.rebuildRows();

  // Eight rows: 1 header + 3 quote items + 1 section + 2 规模指标 items + 1 盈利能力 item. Without stocks
  // there are three columns: group, item and add.
  ASSERT_EQ(model.rowCount(), 8);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_TRUE(model.m_bHasFinanceSection);
  // row: group, item text, section, id, first in group, rows of the group
  const struct {
    const char* group;
    const char* item;
    bool section;
    int id;
    bool first;
    int groupRows;
    // clang-format off
  } rows[] = {
      {"行情指标", "最新价 (元)", false, 10001, true, 3}, {"行情指标", "涨跌幅", false, 10002, false, 0},
      {"行情指标", "市盈率", false, 10031, false, 0},    {"财务指标", "", true, 0, false, 0},
      {"规模指标", "营业总收入 (元)", false, 10080, true, 2}, {"规模指标", "净利润 (元)", false, 10081, false, 0},
      {"盈利能力", "毛利率", false, 10095, true, 1},
  };
  // clang-format on
  for (int r = 1; r <= 7; ++r) {
    // The expected rows and m_vecRow both start at the first row below the header, hence r - 1.
    const auto& expected = rows[r - 1];
    SCOPED_TRACE(r);
    EXPECT_EQ(text(model, r, 0), QString::fromUtf8(expected.group));
    // 元 is appended to the name in parentheses; the "%" and empty units leave the name bare.
    EXPECT_EQ(text(model, r, 1), QString::fromUtf8(expected.item));
    EXPECT_EQ(model.data(model.index(r, 1), StockPKSectionRole).toBool(), expected.section);
    EXPECT_EQ(model.formulaIdAt(r), expected.id);
    // Only a group's first row carries its row count (3, 2 and 1 here); later rows and the section
    // row hold 0.
    EXPECT_EQ(model.m_vecRow[r - 1].firstInGroup, expected.first);
    EXPECT_EQ(model.m_vecRow[r - 1].groupRowCount, expected.groupRows);
  }
  // The header row and the row past the end both have no item id, and both read 0.
  EXPECT_EQ(model.formulaIdAt(0), 0);
  EXPECT_EQ(model.formulaIdAt(8), 0);
  EXPECT_EQ(text(model, 0, 0), QStringLiteral("模块"));
  EXPECT_EQ(text(model, 0, 1), QStringLiteral("对比项目"));
  EXPECT_EQ(text(model, 0, 2), QStringLiteral("添加"));
  // The header row gives no section value at all, not false.
  EXPECT_FALSE(model.data(model.index(0, 0), StockPKSectionRole).isValid());
}

TEST(StockPKModel, WithoutVisibleItemsOnlyTheHeaderRowStays) {
  TESTSUPPORT_IN_PROGRAM_COPY({{"config/StockPkFormulaList.xml",
                                "<L><FormulaType name=\"财务指标\">"
                                "<FormulaItem id=\"10080\" name=\"a\" itemReqType=\"3\" visible=\"1\"/>"
                                "</FormulaType><FormulaType name=\"x\">"
                                "<FormulaItem id=\"10001\" name=\"b\" itemReqType=\"0\" visible=\"0\"/>"
                                "</FormulaType></L>"}});
  testsupport::CQtApplication app;
  pktable::CScopedCentre centre;
  StockPKModel model{*CStockPKDataManager::getInstance()};
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.rebuildRows();
  // A finance group holding its items directly announces no section.
  EXPECT_FALSE(model.m_bHasFinanceSection);
  // Two rows: the header and 10080, the only visible item.
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_FALSE(model.data(model.index(1, 1), StockPKSectionRole).toBool());

  // An empty selection hides every item. The model sees this only after rebuildRows, which leaves
  // just the header row. Two stocks make 3 + 2 = 5 columns.
  CStockPKDataManager::getInstance()->applySelectedFormulaItems({});
  model.rebuildRows();
  model.setStocks({Stock(1, "600000"), Stock(0, "000001")});
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.columnCount(), 5);
}

TEST(StockPKModel, StockHeadersReadTheCentresGb18030NamesAndKeepTheCodeOfAnUnknownStock) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  pktable::CScopedCentre centre;
  // Only these two stocks get names, so 300999 stays unknown to the centre.
  centre->Add(Stock(1, "600000"), QStringLiteral("浦发银行"));
  centre->Add(Stock(0, "000001"), QStringLiteral("平安银行"));
  StockPKModel model{*CStockPKDataManager::getInstance()};
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.rebuildRows();
  model.setStocks({Stock(1, "600000"), Stock(0, "000001"), Stock(0, "300999")});
  // Six columns: group, item, three stocks and the add column.
  ASSERT_EQ(model.columnCount(), 6);
  EXPECT_EQ(text(model, 0, 2), QStringLiteral("600000\n浦发银行"));
  EXPECT_EQ(text(model, 0, 3), QStringLiteral("000001\n平安银行"));
  EXPECT_EQ(text(model, 0, 4), QStringLiteral("300999\n--"));
  EXPECT_EQ(text(model, 0, 5), QStringLiteral("添加"));
  // A stock's header cell carries no best flag.
  EXPECT_FALSE(model.data(model.index(0, 2), StockPKBestRole).isValid());
  // Below the header: "--" without values, nothing in the add column, "" on the section row.
  EXPECT_EQ(text(model, 1, 2), QStringLiteral("--"));
  // Column 5 is the add column after three stocks, and row 4 is the section row (rows 1 to 3 are
  // the quote items).
  EXPECT_FALSE(model.data(model.index(1, 5)).isValid());
  EXPECT_EQ(model.data(model.index(4, 3)), QVariant(QString()));
}

// Best flags stored in the caches: shown only while highlighting is on, read when the cells are
// computed and not again when the switch changes.
TEST(StockPKModel, BestRoleFollowsTheSwitchWithoutRecomputingCells) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  pktable::CScopedCentre centre;
  CStockPKDataManager* manager = CStockPKDataManager::getInstance();
  // The state object reaches the manager's caches and highlight switch directly, so best flags and
  // directions can be planted without any request.
  CPkManagerState state(*manager);
  const STOCK_DEFINE a = Stock(1, "600000"), b = Stock(0, "000001");
  // Best flags are keyed by item id: a is best at 10002 (row 2) and b at 10031 (row 3). Finance
  // flags are also keyed by report period: b's at 2024年报 and a's at 2025中报, both for 10080 (row
  // 5).
  state.m_quoteDataCache[a].bestFlags[10002] = 1;
  state.m_quoteDataCache[b].bestFlags[10031] = 1;
  state.m_financeDataCache[b][QStringLiteral("2024年报")].bestFlags[10080] = 1;
  state.m_financeDataCache[a][QStringLiteral("2025中报")].bestFlags[10080] = 1;
  state.m_quoteDataCache[a].direction = 1;
  state.m_quoteDataCache[b].direction = -1;

  StockPKModel model{*CStockPKDataManager::getInstance()};
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.rebuildRows();
  model.setStocks({a, b});
  const auto best = [&model](int row, int column) {
    return model.data(model.index(row, column), StockPKBestRole).toBool();
  };
  // The spy starts after setStocks, so only changes from here on are counted.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  // The flag is stored, but with the switch off no cell reports a best.
  EXPECT_FALSE(best(2, 2));

  state.m_bHighLightSel = true;
  // Clearing a's flags after the cells were computed has no effect until the next refresh: the
  // cells keep the values read at setStocks.
  state.m_quoteDataCache[a].bestFlags.clear();  // not read again by the switch
  EXPECT_TRUE(best(2, 2));
  EXPECT_FALSE(best(2, 3));
  EXPECT_TRUE(best(3, 3));
  // Only b's 2024年报 flag shows, so the model's period at this point matches b's entry, not a's
  // 2025中报.
  EXPECT_TRUE(best(5, 3));  // finance of the model's period only
  EXPECT_FALSE(best(5, 2));
  // Turning the switch on announces no change to any cell.
  EXPECT_EQ(changed.count(), 0);
  // The direction belongs to the price and its change only.
  const auto direction = [&model](int row, int column) {
    return model.data(model.index(row, column), StockPKDirectionRole);
  };
  EXPECT_EQ(direction(1, 2), QVariant(1));
  EXPECT_EQ(direction(2, 3), QVariant(-1));
  EXPECT_EQ(direction(3, 2), QVariant(0));
  EXPECT_EQ(direction(5, 2), QVariant(0));
  EXPECT_EQ(text(model, 2, 1, StockPKBestRole), QStringLiteral("涨跌幅"));  // item column: the name

  // With the new period, refreshCells with an empty list recomputes every stock column, without
  // announcing. a's finance flag now shows, b's no longer does, and a's quote flag, cleared above,
  // is gone.
  model.m_strReport = QStringLiteral("2025中报");
  model.refreshCells({}, false);
  EXPECT_TRUE(best(5, 2));
  EXPECT_FALSE(best(5, 3));
  EXPECT_FALSE(best(2, 2));  // recomputed now
}

TEST(StockPKModel, RefreshAnnouncesTheSpanOfTheRefreshedColumnsOnly) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  StockPKModel model{*CStockPKDataManager::getInstance()};
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.rebuildRows();
  // The stocks occupy columns 2, 3 and 4; the add column is 5.
  const STOCK_DEFINE a = Stock(1, "600000"), b = Stock(0, "000001"), c = Stock(0, "000002");
  model.setStocks({a, b, c});
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  // One announcement covers the refreshed stocks, whatever their order. It runs from the first row
  // below the header to the last row (1 to 7), across their lowest to highest column (3 to 4),
  // with an empty role list.
  model.refreshCells({c, b}, true);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, 3));
  EXPECT_EQ(changed[0][1].toModelIndex(), model.index(7, 4));
  EXPECT_TRUE(changed[0][2].value<QVector<int>>().isEmpty());

  // A stock with no column announces nothing. With false as the second argument, a refresh
  // announces nothing either.
  model.refreshCells({Stock(1, "601398")}, true);  // not a column
  model.refreshCells({a}, false);
  EXPECT_EQ(changed.count(), 1);

  // An empty list refreshes every stock, so the span starts at column 2.
  model.refreshCells({}, true);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[1][0].toModelIndex(), model.index(1, 2));
  EXPECT_EQ(changed[1][1].toModelIndex(), model.index(7, 4));
}

// Removing a stock drops its cells with its column: the later columns keep their own values
// even when no refresh follows (the data manager does not know every stock).
TEST(StockPKModel, RemovingAStockTakesItsCellsAlong) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  CStockPKDataManager* manager = CStockPKDataManager::getInstance();
  CPkManagerState state(*manager);
  state.m_bHighLightSel = true;
  // The hk stock's best flag at 10001 shows in row 1 of column 4, the third stock column.
  const STOCK_DEFINE a = Stock(1, "600000"), b = Stock(0, "000001"), hk = Stock(5, "00700");
  state.m_quoteDataCache[hk].bestFlags[10001] = 1;
  StockPKModel model{*CStockPKDataManager::getInstance()};
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.rebuildRows();
  model.setStocks({a, b, hk});
  ASSERT_TRUE(model.data(model.index(1, 4), StockPKBestRole).toBool());

  // The index counts stocks, not columns: 1 removes b. hk moves to column 3 and keeps its best
  // flag without a refresh.
  EXPECT_TRUE(model.removeStockAt(1));
  EXPECT_EQ(model.columnCount(), 5);
  EXPECT_EQ(model.m_vecStock, (QVector<STOCK_DEFINE>{a, hk}));
  EXPECT_TRUE(model.data(model.index(1, 3), StockPKBestRole).toBool());
  EXPECT_FALSE(model.data(model.index(1, 2), StockPKBestRole).toBool());
  EXPECT_FALSE(model.data(model.index(1, 4)).isValid());  // the add column
  // Only two stocks remain, so index 2 and negative indexes are refused.
  EXPECT_FALSE(model.removeStockAt(2));
  EXPECT_FALSE(model.removeStockAt(-1));

  // With false, the stock columns stay (still five) but their cells lose their values. With true,
  // the columns go too, leaving three.
  model.clearStocks(false);
  EXPECT_EQ(model.columnCount(), 5);
  EXPECT_FALSE(model.data(model.index(1, 3), StockPKBestRole).toBool());
  model.clearStocks(true);
  EXPECT_EQ(model.columnCount(), 3);
  // Clearing or setting an empty list with no stocks left keeps the three fixed columns.
  model.clearStocks(true);  // nothing left to remove
  model.setStocks({});
  EXPECT_EQ(model.columnCount(), 3);
}

}  // namespace
