// The comparison table as the PK page shows it (offscreen, the installed skin, a centre that
// knows a few stocks and tells a pinned server time): which stocks it keeps, removing a stock,
// the report-period list, broadcast 237, hide and show, the add dialog cancelled, the frozen
// panes, and a picture.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "CPackager.h"
#include "IQDlgForge.h"
#include "PkTableTestSupport.h"
#include "UiTestSupport.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkelements/CExComboBox.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qdlgforge/pklist/StockPKDelegate.h"
#include "qdlgforge/pklist/StockPKModel.h"

namespace {

using pktable::Stock;
using pktable::Stocks;

std::map<std::string, std::string> Installation() {
  std::map<std::string, std::string> files = {
      {"config/StockPkFormulaList.xml",
       "<StockPkFormulaList>"
       "<FormulaType name=\"行情指标\">"
       "<FormulaItem id=\"10001\" name=\"最新价\" unit=\"元\" itemReqType=\"0\" visible=\"1\"/>"
       "<FormulaItem id=\"10002\" name=\"涨跌幅\" unit=\"%\" itemReqType=\"0\" visible=\"1\"/>"
       "<FormulaItem id=\"10031\" name=\"市盈率\" itemReqType=\"0\" visible=\"1\"/>"
       "</FormulaType>"
       "<FormulaType name=\"财务指标\"><FormulaSubType name=\"规模指标\">"
       "<FormulaItem id=\"10080\" name=\"营业总收入\" unit=\"元\" itemReqType=\"3\" visible=\"1\"/>"
       "<FormulaItem id=\"10081\" name=\"净利润\" unit=\"元\" itemReqType=\"3\" visible=\"1\"/>"
       "</FormulaSubType></FormulaType></StockPkFormulaList>"}};
  for (const char* name : {"config/palette.xml", "config/palette_white.xml", "config/palette_gray.xml",
                           "config/palette_font.xml", "Qss/common.qss", "Qss/element_stockpk_pklist.qss",
                           "res/kwapp.rcc"}) {
    QFile file(QString(SUITE_BIN_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    files[name] = file.readAll().toStdString();
  }
  return files;
}

#define PK_TABLE_IN_INSTALLATION() QSHELLKIT_UI_IN_INSTALLATION(Installation())

qint64 at(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
}

// The test's world: UTC+8, a centre knowing six A shares and a Hong Kong stock, the server on
// 2025-11-14 (2025三季报 preselected).
class CWorld {
 public:
  CWorld() {
    setenv("TZ", "CST-8", 1);
    tzset();
    centre->m_serverTime = at("2025-11-14T15:30:00+08:00");
    const char* names[] = {"浦发银行", "平安银行", "万科Ａ", "贵州茅台", "宁德时代", "招商银行"};
    for (int i = 0; i < 6; ++i) centre->Add(known[i], QString::fromUtf8(names[i]));
    centre->Add(hk, QStringLiteral("腾讯控股"), STK_KIND_HK);
  }
  const STOCK_DEFINE known[6] = {Stock(1, "600000"), Stock(0, "000001"), Stock(0, "000002"),
                                 Stock(1, "600519"), Stock(0, "300750"), Stock(1, "600036")};
  const STOCK_DEFINE unknown = Stock(0, "999999");
  const STOCK_DEFINE hk = Stock(5, "00700");
  pktable::CScopedCentre centre;
};

// A table shown at a fixed size with a model tester watching its model.
class CShownTable {
 public:
  CShownTable() : tester(table.model(), QAbstractItemModelTester::FailureReportingMode::Fatal) {
    table.setObjectName("widgetPkList");
    table.setGeometry(0, 0, 900, 400);
    table.show();
    shellui::PumpUntil([this] { return table.isVisible(); }, 5);
  }
  void settle() { QTest::qWait(30); }
  CStockPKList table;
  QAbstractItemModelTester tester;
};

TEST(CStockPKList, SevenStocksWithAnUnknownSecondKeepTheFirstFiveKnownInOrder) {
  PK_TABLE_IN_INSTALLATION();
  shellui::CApplication app;
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  const STOCK_DEFINE* k = world.known;
  table.setStocks(Stocks({k[0], world.unknown, k[1], k[2], k[3], k[4], k[5]}), true);
  const QVector<STOCK_DEFINE> expected = Stocks({k[0], k[1], k[2], k[3], k[4]});
  EXPECT_EQ(table.stocks(), expected);
  EXPECT_EQ(table.model()->m_vecStock, expected);
  EXPECT_EQ(table.model()->columnCount(), 8);
  EXPECT_EQ(table.model()->data(table.model()->index(0, 3)).toString(), QStringLiteral("000001\n平安银行"));
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 1);
  EXPECT_TRUE(table.reportComboBox()->isVisible());

  // An empty list drops every column; the period list keeps its state.
  table.setStocks({}, false);
  EXPECT_TRUE(table.stocks().isEmpty());
  EXPECT_EQ(table.model()->columnCount(), 3);
  EXPECT_TRUE(table.reportComboBox()->isVisible());
}

// Best flags stand in for values: each stock's own flag must stay in its own column.
TEST(CStockPKList, RemovingTheMiddleStockMovesTheThirdsValuesIntoTheSecondColumn) {
  PK_TABLE_IN_INSTALLATION();
  shellui::CApplication app;
  CWorld world;
  CStockPKDataManager* manager = CStockPKDataManager::getInstance();
  manager->m_bHighLightSel = true;
  for (const STOCK_DEFINE& third : {world.known[2], world.hk}) {
    SCOPED_TRACE(third.code);
    CShownTable shown;
    CStockPKList& table = shown.table;
    manager->m_quoteDataCache.clear();
    manager->m_quoteDataCache[third].bestFlags[10031] = 1;
    manager->m_quoteDataCache[world.known[1]].bestFlags[10002] = 1;
    table.setStocks(Stocks({world.known[0], world.known[1], third}), true);
    StockPKModel* model = table.model();
    const auto best = [model](int row, int column) {
      return model->data(model->index(row, column), StockPKBestRole).toBool();
    };
    ASSERT_TRUE(best(3, 4));
    ASSERT_TRUE(best(2, 3));

    emit table.delegate()->signalRemoveColumn(3);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(table.stocks(), Stocks({world.known[0], third}));
    EXPECT_TRUE(best(3, 3));
    EXPECT_FALSE(best(2, 3));
    EXPECT_EQ(model->data(model->index(0, 3)).toString().section('\n', 0, 0), QString::fromLatin1(third.code));

    emit table.delegate()->signalRemoveColumn(7);  // no stock column: nothing changes
    EXPECT_EQ(model->columnCount(), 5);
  }
}

TEST(CStockPKList, ThePeriodListIgnoresTheWheelAndOnlyANewChoiceRefreshes) {
  PK_TABLE_IN_INSTALLATION();
  shellui::CApplication app;
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({world.known[0], world.known[1]}), true);
  CExComboBox* combo = table.reportComboBox();
  ASSERT_EQ(combo->count(), 7);
  EXPECT_EQ(combo->currentText(), QStringLiteral("2025三季报"));
  EXPECT_EQ(table.reportPeriod(), QStringLiteral("2025三季报"));
  EXPECT_EQ(table.model()->m_strReport, QStringLiteral("2025三季报"));

  QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(combo, &wheel);
  EXPECT_EQ(combo->currentIndex(), 0);

  QSignalSpy changed(table.model(), &QAbstractItemModel::dataChanged);
  emit combo->currentIndexChanged(0);  // the current period again
  EXPECT_EQ(changed.count(), 0);
  combo->setCurrentIndex(2);
  EXPECT_EQ(table.reportPeriod(), QStringLiteral("2025一季报"));
  EXPECT_EQ(table.model()->m_strReport, QStringLiteral("2025一季报"));
  EXPECT_EQ(changed.count(), 1);
}

TEST(CStockPKList, Broadcast237MovesListModelAndCellsToTheNewPreselection) {
  PK_TABLE_IN_INSTALLATION();
  shellui::CApplication app;
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({world.known[0]}), true);
  CExComboBox* combo = table.reportComboBox();
  QSignalSpy changed(table.model(), &QAbstractItemModel::dataChanged);
  QSignalSpy indexChanged(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));

  world.centre->m_serverTime = 0;  // no time: nothing moves
  table.recvBroadcast(237, BROADCAST_DATA());
  EXPECT_EQ(table.reportPeriod(), QStringLiteral("2025三季报"));
  EXPECT_EQ(changed.count(), 0);

  world.centre->m_serverTime = at("2026-05-06T09:00:00+08:00");
  table.recvBroadcast(237, BROADCAST_DATA());
  EXPECT_EQ(table.reportPeriod(), QStringLiteral("2025年报"));
  EXPECT_EQ(table.model()->m_strReport, QStringLiteral("2025年报"));
  EXPECT_EQ(combo->itemText(0), QStringLiteral("2026一季报"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("2025年报"));
  EXPECT_EQ(changed.count(), 1);        // the cells follow at once
  EXPECT_EQ(indexChanged.count(), 0);   // filled with its signals blocked
}

TEST(CStockPKList, HidingAndShowingHandsTheStocksAgainFromRowOne) {
  PK_TABLE_IN_INSTALLATION();
  shellui::CApplication app;
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({world.known[0], world.known[1]}), true);
  QSignalSpy announced(CStockPKDataManager::getInstance(), &CStockPKDataManager::currentSelectedFormulaChanged);
  table.tableView()->setCurrentIndex(table.model()->index(3, 2));
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 3);
  ASSERT_EQ(announced.count(), 1);
  EXPECT_EQ(announced[0][0].value<STOCK_PK_FORMULA_ID>(), 10031);
  table.tableView()->setCurrentIndex(table.model()->index(4, 2));  // the section row: nothing
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 3);
  EXPECT_EQ(announced.count(), 1);

  table.hide();
  table.show();
  EXPECT_EQ(table.delegate()->m_nSelectedRow, 1);
  ASSERT_EQ(announced.count(), 2);
  EXPECT_EQ(announced[1][0].value<STOCK_PK_FORMULA_ID>(), 10001);
  EXPECT_EQ(table.stocks().size(), 2);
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
    auto* packager = dynamic_cast<CPackager<std::vector<_STOCK_DEFINE>*>*>(
        static_cast<IUnknown*>(const_cast<void*>(param)));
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
  shellui::CApplication app;
  CWorld world;
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  CComPtr<CCancellingFactory> factory(new CCancellingFactory());
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, factory);
  {
    CShownTable shown;
    CStockPKList& table = shown.table;
    table.setStocks(Stocks({world.known[0], world.known[1]}), true);
    emit table.delegate()->signalAddColumn();
    EXPECT_EQ(factory->asked, 1);
    EXPECT_EQ(factory->handed, 2u);
    EXPECT_EQ(table.stocks().size(), 2);
    EXPECT_EQ(table.model()->columnCount(), 5);
  }
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, nullptr);
}

TEST(CStockPKList, FrozenPanesCoverTheFirstTwoColumnsAndTheHeaderRow) {
  PK_TABLE_IN_INSTALLATION();
  shellui::CApplication app;
  CWorld world;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({world.known[0], world.known[1], world.known[2]}), true);
  shown.settle();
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
  shown.settle();
  ASSERT_GT(table.tableView()->verticalScrollBar()->maximum(), 20);
  table.tableView()->verticalScrollBar()->setValue(20);
  EXPECT_EQ(table.frozenTableView()->verticalScrollBar()->value(), 20);
}

TEST(CStockPKList, APictureOfThreeStocksWithHighlighting) {
  PK_TABLE_IN_INSTALLATION();
  shellui::CApplication app;
  CWorld world;
  CStockPKDataManager* manager = CStockPKDataManager::getInstance();
  manager->m_quoteDataCache[world.known[1]].bestFlags[10031] = 1;
  CShownTable shown;
  CStockPKList& table = shown.table;
  table.setStocks(Stocks({world.known[0], world.known[1], world.known[2]}), true);
  emit table.delegate()->signalToggleHighlight();
  EXPECT_TRUE(manager->m_bHighLightSel);
  shown.settle();
  const QImage image = table.grab().toImage();
  EXPECT_TRUE(image.save(shellui::OutputFolder("qdlgforge-output") + "/pk-table.png"));
  // The header's stock titles stand in the title colour of a stock.
  const QRect header = table.tableView()->visualRect(table.model()->index(0, 2));
  const QColor title = table.delegate()->m_stockTitleColor;
  bool titled = false;
  for (int y = header.top(); y < header.bottom() && !titled; ++y)
    for (int x = header.left(); x < header.right() && !titled; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      titled = qAbs(pixel.red() - title.red()) + qAbs(pixel.green() - title.green()) +
                   qAbs(pixel.blue() - title.blue()) <= 24;
    }
  EXPECT_TRUE(titled);
}

}  // namespace
