// The comparison chart: its axis and bar rules as plain functions, and the element on the
// offscreen platform in an installation of its own (skin, item list, the centre's stocks):
// the three states, bars in the bar colour, the tooltip, a missing value, and following the
// item the table selects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <cfloat>

#include "EnvKit.h"
#include "PkInstalledSkin.h"
#include "PkDataTestSupport.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "datahub/DataHubControl.h"
#include "qdlgforge/pkdata/PkModuleDirectory.h"
#include "qdlgforge/pkelements/CElementPKCompare.h"
#include "qdlgforge/pkelements/PKCompareAxis.h"
#include "testsupport/qt/QtTestApplication.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

TEST(PKCompareAxis, FitsTheValues) {
  struct Case {
    double min, max;
    double bottom, top, divisor;
    QString word;
    QStringList labels;
  };
  const QList<Case> cases = {
      {3.2, 5.0, 0, 5, 1, "", {"0.00", "1.00", "2.00", "3.00", "4.00", "5.00"}},
      {-2, 7, -2, 8, 1, "", {"-2", "0", "2", "4", "6", "8"}},
      {-30, -10, -30, 0, 1, "", {"-30", "-24", "-18", "-12", "-6", "0"}},
      {0, 0, 0, 1, 1, "", {"0.00", "0.20", "0.40", "0.60", "0.80", "1.00"}},
      {3.5e11, 1.2e12, 0, 1.5, 1e12, "万亿", {"0.00", "0.30", "0.60", "0.90", "1.20", "1.50"}},
      {2e8, 9e8, 0, 10, 1e8, "亿", {"0", "2", "4", "6", "8", "10"}},
      {12000, 47000, 0, 5, 1e4, "万", {"0.00", "1.00", "2.00", "3.00", "4.00", "5.00"}},
      {0.001, 0.004, 0, 0.004, 1, "", {"0.0000", "0.0008", "0.0016", "0.0024", "0.0032", "0.0040"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    const PKCompareAxis axis = pkCompareAxis(c.min, c.max);
    EXPECT_DOUBLE_EQ(axis.bottom, c.bottom);
    EXPECT_DOUBLE_EQ(axis.top, c.top);
    EXPECT_DOUBLE_EQ(axis.divisor, c.divisor);
    EXPECT_EQ(axis.word, c.word);
    const int decimals = pkCompareLabelDecimals(axis.top, axis.bottom);
    QStringList labels;
    for (int i = 0; i <= 5; ++i)
      labels << QString::number(axis.bottom + i * (axis.top - axis.bottom) / 5, 'f', decimals);
    EXPECT_EQ(labels, c.labels);
  }
}

TEST(PKCompareAxis, BarsStandOnTheZeroLine) {
  // -2 and 7 on the axis -2..8: the zero line at 20 % of the plot above its bottom.
  double gap = 0;
  const QVector<QRectF> bars = pkCompareBars({-2, 7}, 8, -2, QSizeF(460, 320), &gap);
  const QRectF plot = pkComparePlotRect(QSizeF(460, 320));
  EXPECT_EQ(plot, QRectF(50, 60, 400, 200));
  const double zero = plot.bottom() - 0.2 * plot.height();
  ASSERT_EQ(bars.size(), 2);
  EXPECT_DOUBLE_EQ(bars[0].top(), zero);
  EXPECT_DOUBLE_EQ(bars[0].height(), 40);
  EXPECT_DOUBLE_EQ(bars[1].bottom(), zero);
  EXPECT_DOUBLE_EQ(bars[1].height(), 140);

  // Five stocks in 460 pixels: (400 - 60) / 5 = 68 is held to 30; the gaps share the rest.
  const QVector<QRectF> five = pkCompareBars({1, 2, 3, 4, 5}, 5, 0, QSizeF(460, 320), &gap);
  EXPECT_DOUBLE_EQ(gap, (400.0 - 150) / 6);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(five[i].width(), 30);
    EXPECT_DOUBLE_EQ(five[i].left(), 50 + (i + 1) * gap + i * 30);
  }
  // Many stocks: never narrower than 8.
  EXPECT_DOUBLE_EQ(pkCompareBars(QVector<double>(40, 1.0), 1, 0, QSizeF(460, 320), &gap)[0].width(), 8);
  // A single value 0 on the axis 0..1: a bar of no height on the bottom line.
  const QRectF flat = pkCompareBars({0}, 1, 0, QSizeF(460, 320), &gap)[0];
  EXPECT_DOUBLE_EQ(flat.height(), 0);
  EXPECT_DOUBLE_EQ(flat.top(), plot.bottom());
}

// The element's installation: the built skin, a small item list and the centre's stocks.
std::map<std::string, std::string> Installation() {
  std::map<std::string, std::string> files = PkInstalledSkin();
  files["config/StockPkFormulaList.xml"] =
      "<List><FormulaType name=\"行情指标\">"
      "<FormulaItem id=\"10004\" name=\"总市值\" unit=\"元\" visible=\"1\" itemReqType=\"0\"/>"
      "<FormulaItem id=\"10003\" name=\"涨跌幅\" unit=\"%\" visible=\"1\" itemReqType=\"0\"/>"
      "<FormulaItem id=\"10006\" name=\"所属板块\" visible=\"1\" itemReqType=\"1\"/>"
      "</FormulaType></List>";
  files["config/datahub/stocks.json"] =
      R"({"stocks": [{"code": "600000", "market": 1, "name": "青川银行", "kind": "a_share"},)"
      R"( {"code": "000001", "market": 0, "name": "南岭银行", "kind": "a_share"},)"
      R"( {"code": "600519", "market": 1, "name": "云台酒业", "kind": "a_share"}]})";
  return files;
}

STOCK_DEFINE Stock(const char* code, unsigned char market) {
  STOCK_DEFINE stock;
  stock.market = market;
  strncpy(stock.code, code, sizeof(stock.code));
  return stock;
}

// Appended one by one: GCC misreads a QVector built from a list of these packed keys
// (-Wstringop-overflow).
QVector<STOCK_DEFINE> Stocks(std::initializer_list<STOCK_DEFINE> stocks) {
  QVector<STOCK_DEFINE> vector;
  for (const STOCK_DEFINE& stock : stocks) vector.append(stock);
  return vector;
}

// Values the test hands the chart; items as the data manager has them.
class CTestValues : public IPKCompareValues {
 public:
  explicit CTestValues(CStockPKDataManager* manager) : m_items(manager) {}
  FormulaItem formulaItem(int id) override { return m_items.formulaItem(id); }
  QString formulaValue(const STOCK_DEFINE& stock, int id, const QString&, double* value) override {
    const double found = m_values.value(id).value(stock, DBL_MAX);
    if (value) *value = found;
    return found == DBL_MAX ? QStringLiteral("--") : QStringLiteral("%1亿").arg(found / 1e8, 0, 'f', 2);
  }
  QMap<int, QMap<STOCK_DEFINE, double>> m_values;

 private:
  CPKCompareManagerValues m_items;
};

// The chart inside its installation, with the centre that names the stocks.
struct ChartFixture {
  testsupport::CQtApplication app;  // first made, last gone

  ChartFixture() {
    env = CGlobalEnv::InitGlobalEnv().p;
    centre = CDataHubControl::CreateDataMgr(moduleDirectory().toStdWString());
    CGlobalEnv::SetMember(env->m_pDataMgr, centre);
    manager = CStockPKDataManager::getInstance();
    values = std::make_shared<CTestValues>(manager);
    chart = std::make_unique<CElementPKCompare>(*manager);
    chart->setObjectName("widgetPkCompare");
    chart->setValueSource(values);
    chart->setGeometry(100, 100, 460, 320);
    chart->show();
    EXPECT_TRUE(testsupport::PumpUntil([this] { return chart->isVisible(); }));
  }
  ~ChartFixture() {
    chart.reset();
    CGlobalEnv::SetMember(env->m_pDataMgr, nullptr);
    centre.Release();
    env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }
  void SetStocks(std::initializer_list<STOCK_DEFINE> stocks) {
    CPkManagerState(*manager).m_vecCurStock = Stocks(stocks);
    emit manager->currentStockPKListChanged();
  }
  QImage Picture() { return chart->grab().toImage(); }
  void Move(const QPointF& at) {
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at.toPoint()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart.get(), &move);
  }

  CComPtr<CGlobalEnv> env;
  CComPtr<CDataMgr> centre;
  CStockPKDataManager* manager = nullptr;
  std::shared_ptr<CTestValues> values;
  std::unique_ptr<CElementPKCompare> chart;
};

const STOCK_DEFINE kBank = Stock("600000", 1);
const STOCK_DEFINE kSouth = Stock("000001", 0);
const STOCK_DEFINE kWine = Stock("600519", 1);

TEST(ElementPKCompare, ThreeStatesAndBarsInTheBarColour) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  ChartFixture f;
  EXPECT_TRUE(testsupport::SavePng(f.Picture(), "qdlgforge", "pk-compare-no-stock").size());
  EXPECT_TRUE(f.chart->values().isEmpty());

  // The board item has no number for any stock.
  emit f.manager->currentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(10006));
  f.SetStocks({kBank, kSouth, kWine});
  EXPECT_TRUE(f.chart->values().isEmpty());
  EXPECT_EQ(f.chart->formulaName(), "所属板块");
  EXPECT_TRUE(testsupport::SavePng(f.Picture(), "qdlgforge", "pk-compare-no-value").size());

  // Total market values, the middle stock without one: two bars, closed up, in 万亿元.
  f.values->m_values[10004] = {{kBank, 3.5e11}, {kWine, 1.2e12}};
  emit f.manager->currentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(10004));
  ASSERT_EQ(f.chart->values().size(), 2);
  EXPECT_EQ(f.chart->values()[1].stock, kWine);
  EXPECT_DOUBLE_EQ(f.chart->values()[1].value, 1.2);
  EXPECT_EQ(f.chart->unitText(), "万亿元");
  EXPECT_DOUBLE_EQ(f.chart->axisTop(), 1.5);
  const QList<QRectF> bars = f.chart->barRects();
  ASSERT_EQ(bars.size(), 2);
  EXPECT_DOUBLE_EQ(bars[1].left() - bars[0].right(), bars[0].left() - 50);  // equal gaps, no hole

  const QImage picture = f.Picture();
  EXPECT_TRUE(testsupport::SavePng(picture, "qdlgforge", "pk-compare-bars").size());
  for (const QRectF& bar : bars) EXPECT_EQ(picture.pixelColor(bar.center().toPoint()), f.chart->barColor());
  EXPECT_NE(picture.pixelColor(QPoint(int(bars[0].right()) + 5, int(bars[1].center().y()))), f.chart->barColor());
}

TEST(ElementPKCompare, TooltipOnABarOnly) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  ChartFixture f;
  f.values->m_values[10004] = {{kBank, 3.5e11}, {kSouth, 2.0e11}};
  f.SetStocks({kBank, kSouth});
  const QList<QRectF> bars = f.chart->barRects();
  ASSERT_EQ(bars.size(), 2);

  f.Move(bars[1].center());
  EXPECT_TRUE(testsupport::PumpUntil([] { return QToolTip::isVisible(); }, std::chrono::seconds(10)));
  EXPECT_EQ(QToolTip::text(), "南岭银行：2000.00亿");
  f.Move(QPointF(bars[1].right() + 3, bars[1].center().y()));
  EXPECT_TRUE(testsupport::PumpUntil([] { return !QToolTip::isVisible(); }, std::chrono::seconds(10)));
}

TEST(ElementPKCompare, FollowsTheSelectedItemAndTheData) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  ChartFixture f;
  f.SetStocks({kBank, kSouth});
  EXPECT_EQ(f.chart->formulaName(), "总市值");  // the item it starts with
  f.values->m_values[10003] = {{kBank, -1.5}, {kSouth, 2.5}};
  f.manager->emitCurrentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(10003));
  EXPECT_EQ(f.chart->formulaName(), "涨跌幅");
  EXPECT_EQ(f.chart->unitText(), "%");
  EXPECT_DOUBLE_EQ(f.chart->axisBottom(), -2);
  EXPECT_DOUBLE_EQ(f.chart->axisTop(), 3);

  // New values arrive with a data signal.
  f.values->m_values[10003][kSouth] = 9;
  emit f.manager->refreshQuoteData(Stocks({kSouth}));
  EXPECT_DOUBLE_EQ(f.chart->axisTop(), 10);
  // Without stocks the chart is empty again.
  f.SetStocks({});
  EXPECT_TRUE(f.chart->values().isEmpty());
}

// The data manager's own values: report answers by real HTTP from a testbed-server over the
// PK sample data, through DataHub; the chart reads them through the manager's formatters.
TEST(ElementPKCompare, DrawsTheManagersValues) {
  std::map<std::string, std::string> files = pktest::Installation();
  for (const auto& [name, content] : Installation())
    if (name.rfind("config/palette", 0) == 0 || name.rfind("Qss/", 0) == 0) files[name] = content;
  TESTSUPPORT_IN_PROGRAM_COPY(files);
  pktest::CPkCentre centre;
  CStockPKDataManager* manager = CStockPKDataManager::getInstance();
  CElementPKCompare chart{*CStockPKDataManager::getInstance()};
  chart.resize(460, 320);
  chart.show();
  QSignalSpy finance(manager, &CStockPKDataManager::refreshStockPKFinanceData);
  manager->setCurrentStockPK(Stocks({kBank, kSouth, kWine}), QStringLiteral("2025三季报"), true);
  manager->emitCurrentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(10070));  // basic EPS
  ASSERT_TRUE(testsupport::PumpUntil([&finance] { return finance.count() > 0; }));
  ASSERT_TRUE(testsupport::PumpUntil([&chart] { return chart.values().size() == 3; }));
  EXPECT_EQ(chart.formulaName(), manager->getFormulaItem(10070).name);
  for (const PKCompareValue& bar : chart.values()) {
    STOCK_PK_FINANCE_DATA record;
    ASSERT_TRUE(manager->getStockFinanceData(bar.stock, QStringLiteral("2025三季报"), record));
    double value = 0;
    manager->formatFinanceValue(10070, record, &value);
    EXPECT_DOUBLE_EQ(bar.value, value);
  }
  EXPECT_TRUE(testsupport::SavePng(chart.grab().toImage(), "qdlgforge", "pk-compare-eps").size());
}

}  // namespace
