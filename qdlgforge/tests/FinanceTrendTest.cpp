// The finance trend chart on the offscreen platform, each test in a copy of this program inside
// an installation of its own (the built skin, the sample stocks), with a testbed-server the
// test starts serving the report, reached through the DataHub stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include "EnvKit.h"
#include "PkInstalledSkin.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "datahub/DataHubControl.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkModuleDirectory.h"
#include "qdlgforge/pkelements/CElementStockPkFinanceTrend.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/qt/QtTestApplication.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

const char kReport[] = "reportName=RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE";

std::map<std::string, std::string> Installation() {
  std::map<std::string, std::string> files = PkInstalledSkin();
  files["config/datahub/stocks.json"] =
      testsupport::ReadFile(SUITE_SOURCE_DIR "/testbed/data/pk/config/datahub/stocks.json");
  return files;
}

STOCK_DEFINE Stock(const char* code, unsigned char market) {
  STOCK_DEFINE stock;
  stock.market = market;
  strncpy(stock.code, code, sizeof(stock.code));
  return stock;
}
const STOCK_DEFINE kBank = Stock("600000", 1);   // rises 12.34 to 15.67, a null PE mid-line
const STOCK_DEFINE kSouth = Stock("000001", 0);  // a constant price
const STOCK_DEFINE kWine = Stock("600519", 1);   // one date

// The chart in its installation, answered by a testbed-server over `data` (the chart's own
// data folder unless told).
struct TrendFixture {
  testsupport::CQtApplication app;  // first made, last gone
  testbed::CTestbedProcess server;

  // Without `withAddress` the centre's settings name no data centre.
  explicit TrendFixture(const std::string& data = SUITE_SOURCE_DIR "/qdlgforge/tests/data/trend",
                        bool withAddress = true)
      : server(data) {
    EXPECT_TRUE(server.Start());
    std::ofstream(moduleDirectory().toStdString() + "/config/datahub/datahub.ini")
        << "[url]\n"
        << (withAddress ? "datahub_domain_name=" + server.Url() + "/\n" : std::string());
    env = CGlobalEnv::InitGlobalEnv().p;
    centre = CDataHubControl::CreateDataMgr(moduleDirectory().toStdWString());
    CGlobalEnv::SetMember(env->m_pDataMgr, centre);
    manager = CStockPKDataManager::getInstance();
    chart = std::make_unique<CElementStockPkFinanceTrend>(*manager);
    chart->setObjectName("widgetStockPkFinanceTrend");
    chart->move(0, 0);
    chart->show();
    EXPECT_TRUE(testsupport::PumpUntil([this] { return chart->isVisible(); }));
  }
  ~TrendFixture() {
    chart.reset();
    CGlobalEnv::SetMember(env->m_pDataMgr, nullptr);
    centre.Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }

  void SetStocks(std::initializer_list<STOCK_DEFINE> stocks) {
    QVector<STOCK_DEFINE> vector;  // one by one: GCC misreads a list of the packed keys
    for (const STOCK_DEFINE& stock : stocks) vector.append(stock);
    CPkManagerState(*manager).m_vecCurStock = vector;
    emit manager->currentStockPKListChanged();
  }
  // The report requests the server saw, by their raw query.
  std::vector<std::string> Requests() const {
    std::vector<std::string> queries;
    for (const std::string& line : server.LogLines())
      if (line.find(kReport) != std::string::npos) queries.push_back(line);
    return queries;
  }
  bool WaitForDate(int date) {
    return testsupport::PumpUntil([this, date] { return chart->dates().count(date) > 0; });
  }
  template <class T>
  T* Child(const char* name) const {
    return chart->findChild<T*>(name);
  }
  QImage Picture() const { return chart->grab().toImage(); }
  void Move(const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart.get(), &move);
  }
  QString BusLog() const {
    QFile file(moduleDirectory() + "/Logs/BusCommon.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  CComPtr<CGlobalEnv> env;
  CComPtr<CDataMgr> centre;
  CStockPKDataManager* manager = nullptr;
  std::unique_ptr<CElementStockPkFinanceTrend> chart;
};

int Distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether a 1-pixel antialiased line of `color` passes next to `at`: some pixel within two of
// it (a line's last pixel is drawn faint) is nearer that colour than the background.
bool LineNear(const QImage& image, const QPoint& at, const QColor& color, const QColor& background) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      const QColor pixel = image.pixelColor(at + QPoint(dx, dy));
      if (Distance(pixel, color) < Distance(pixel, background)) return true;
    }
  return false;
}

TEST(FinanceTrend, RequestsAndDrawsEachStockInItsColour) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  TrendFixture f;
  const QImage empty = f.Picture();
  EXPECT_TRUE(testsupport::SavePng(empty, "qdlgforge", "pk-trend-no-stock").size());
  const QColor background = empty.pixelColor(5, 5);

  f.SetStocks({kBank});
  ASSERT_TRUE(f.WaitForDate(20250207));
  ASSERT_EQ(f.Requests().size(), 1u);
  EXPECT_NE(f.Requests()[0].find("filter=(SECUCODE%20in%20%28%22600000.SH%22%29%29%28INTERVAL_TYPE%3D%2201%22%29"
                                 "&pageNumber=&pageSize=&sortTypes=&sortColumns=&source=SECURITIES&client=QZ"),
            std::string::npos)
      << f.Requests()[0];

  f.SetStocks({kBank, kSouth});
  ASSERT_TRUE(testsupport::PumpUntil([&f] { return f.Requests().size() == 2; }));
  EXPECT_NE(f.Requests()[1].find("%28%22600000.SH%22%2C%22000001.SZ%22%29%29"), std::string::npos);
  ASSERT_TRUE(testsupport::PumpUntil([&f] { return !f.chart->seriesPoint(1, 0).isNull(); }));
  EXPECT_EQ(f.Child<QLabel>("labelStock1")->text(), "青川银行");
  EXPECT_EQ(f.Child<QLabel>("labelStock2")->text(), "鹏城银行");
  EXPECT_FALSE(f.Child<QWidget>("stockwidget2")->isHidden());
  EXPECT_TRUE(f.Child<QWidget>("stockwidget3")->isHidden());
  // 12.34 to 15.67 in close prices: the axis runs from 12 to 16.
  EXPECT_DOUBLE_EQ(f.chart->minValue(), 12);
  EXPECT_DOUBLE_EQ(f.chart->maxValue(), 16);

  const QImage lines = f.Picture();
  EXPECT_TRUE(testsupport::SavePng(lines, "qdlgforge", "pk-trend-lines").size());
  for (int stock = 0; stock < 2; ++stock)
    for (int g = 0; g < 5; ++g)
      EXPECT_TRUE(LineNear(lines, f.chart->seriesPoint(stock, g), f.chart->stockColor(stock), background))
          << stock << " " << g;
  EXPECT_NE(f.chart->stockColor(0), f.chart->stockColor(1));

  // Hidden, it forgets everything; shown again, it asks for nothing.
  f.chart->hide();
  EXPECT_TRUE(f.chart->secuCodes().isEmpty());
  f.chart->show();
  QCoreApplication::processEvents();
  const QRect middle(f.chart->width() / 2 - 100, f.chart->height() / 2 - 20, 200, 40);  // "暂无股票"
  EXPECT_EQ(f.Picture().copy(middle), empty.copy(middle));
  EXPECT_TRUE(f.chart->dates().empty());
  EXPECT_EQ(f.Requests().size(), 2u);
}

// The layout may move or grow the drawing area while the element keeps its size (the legend and
// the note row show and hide): the axes and the lines follow the area, not the last resize.
TEST(FinanceTrend, ThePlotFollowsTheDrawingArea) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  TrendFixture f;
  f.SetStocks({kBank});
  ASSERT_TRUE(f.WaitForDate(20250207));
  auto* area = f.Child<QWidget>("widgetPaint");
  const QSize size = f.chart->size();
  const QRect before = area->geometry();
  f.Child<QWidget>("widget_5")->hide();
  f.Child<QWidget>("widget_4")->hide();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return area->geometry() != before; }));
  EXPECT_EQ(f.chart->size(), size);
  const QRect g = area->geometry();
  EXPECT_EQ(f.chart->plotRect(), QRect(QPoint(g.left() + 50, g.top() + 10), QPoint(g.right() - 10, g.bottom() - 30)));
  const QImage picture = f.Picture();
  for (int date = 0; date < 5; ++date)
    EXPECT_TRUE(LineNear(picture, f.chart->seriesPoint(0, date), f.chart->stockColor(0), picture.pixelColor(5, 5)))
        << date;
}

TEST(FinanceTrend, ValueButtonsRescaleAndThePeriodListRequests) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  TrendFixture f;
  f.SetStocks({kBank, kSouth});
  ASSERT_TRUE(f.WaitForDate(20250207));

  f.Child<QPushButton>("btnPeTtm")->click();
  EXPECT_TRUE(f.Child<QPushButton>("btnPeTtm")->isChecked());
  EXPECT_FALSE(f.Child<QPushButton>("btnClosePrice")->isChecked());
  EXPECT_DOUBLE_EQ(f.chart->minValue(), 5);
  EXPECT_DOUBLE_EQ(f.chart->maxValue(), 7);
  // The null PE of 2025-02-05 breaks the first line: no point there, background in the gap.
  EXPECT_TRUE(f.chart->seriesPoint(0, 2).isNull());
  const QPoint before = f.chart->seriesPoint(0, 1), after = f.chart->seriesPoint(0, 3);
  const QImage gap = f.Picture();
  EXPECT_FALSE(LineNear(gap, (before + after) / 2, f.chart->stockColor(0), gap.pixelColor(5, 5)));
  EXPECT_EQ(f.Requests().size(), 1u);

  auto* cycle = f.Child<QComboBox>("dropListCycle");
  QWheelEvent wheel(QPointF(5, 5), cycle->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(cycle, &wheel);
  EXPECT_EQ(cycle->currentIndex(), 0);

  cycle->setCurrentIndex(2);
  EXPECT_TRUE(f.chart->dates().empty());  // the lines go at once
  ASSERT_TRUE(f.WaitForDate(20240205));
  ASSERT_EQ(f.Requests().size(), 2u);
  EXPECT_NE(f.Requests()[1].find("INTERVAL_TYPE%3D%2203%22"), std::string::npos);
}

TEST(FinanceTrend, HoverTip) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  TrendFixture f;
  f.SetStocks({kBank, kSouth});
  ASSERT_TRUE(f.WaitForDate(20250207));
  auto* tip = f.Child<QWidget>("widgetTip");
  const QRect plot = f.chart->plotRect();

  // The second date, in the upper left: the tip opens right of and below the mouse.
  const QPoint first(f.chart->seriesPoint(0, 1).x(), plot.top() + 20);
  f.Move(first);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(f.Child<QLabel>("tipLabelTotal")->text(), "2025-02-04");
  EXPECT_EQ(f.Child<QLabel>("tipResultLabel1")->text(), "13.10元");
  EXPECT_EQ(f.Child<QLabel>("tipResultLabel2")->text(), "14.00元");
  EXPECT_EQ(tip->pos(), first + QPoint(15, 10));
  EXPECT_TRUE(testsupport::SavePng(f.Picture(), "qdlgforge", "pk-trend-hover").size());

  // Interval changes in the rising and falling styles, near the lower right corner.
  f.Child<QPushButton>("btnRegionChange")->click();
  EXPECT_FALSE(tip->isVisible());  // a rescale hides it until the mouse moves
  const QPoint corner(plot.right() - 2, plot.bottom() - 2);
  f.Move(corner);
  EXPECT_EQ(f.Child<QLabel>("tipLabelTotal")->text(), "2025-02-07");
  EXPECT_EQ(f.Child<QLabel>("tipResultLabel1")->text(), "22.37%");
  EXPECT_EQ(f.Child<QLabel>("tipResultLabel2")->text(), "-1.50%");
  EXPECT_TRUE(f.Child<QLabel>("tipResultLabel1")->styleSheet().startsWith("color:"));
  EXPECT_NE(f.Child<QLabel>("tipResultLabel1")->styleSheet(), f.Child<QLabel>("tipResultLabel2")->styleSheet());
  EXPECT_LT(tip->x() + tip->width(), corner.x());
  EXPECT_LT(tip->y() + tip->height(), corner.y());
  EXPECT_TRUE(f.chart->rect().contains(tip->geometry()));
  EXPECT_TRUE(f.Child<QWidget>("tipWidget2")->isVisibleTo(tip));
  EXPECT_FALSE(f.Child<QWidget>("tipWidget3")->isVisibleTo(tip));

  f.Move(QPoint(plot.left() - 20, plot.top()));  // off the plot
  EXPECT_FALSE(tip->isVisible());
}

TEST(FinanceTrend, OddData) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  TrendFixture f;
  // One date: centred and drawn as a dot; a single value lies at mid-height.
  f.SetStocks({kWine});
  ASSERT_TRUE(f.WaitForDate(20250207));
  const QRect plot = f.chart->plotRect();
  const QPoint dot = f.chart->seriesPoint(0, 0);
  EXPECT_EQ(dot.x(), int(plot.left() + plot.width() * 0.5));
  EXPECT_EQ(dot.y(), plot.bottom() - plot.height() / 2);
  const QImage picture = f.Picture();
  EXPECT_TRUE(LineNear(picture, dot, f.chart->stockColor(0), picture.pixelColor(5, 5)));

  // A constant price: every point at mid-height.
  f.SetStocks({kSouth});
  ASSERT_TRUE(testsupport::PumpUntil([&f] { return f.chart->dates().size() == 5; }));
  for (int g = 0; g < 5; ++g) EXPECT_EQ(f.chart->seriesPoint(0, g).y(), plot.bottom() - plot.height() / 2);

  // An answer that leaves a stock out or sends it without rows keeps its earlier line.
  f.SetStocks({kSouth, kBank});
  ASSERT_TRUE(testsupport::PumpUntil([&f] { return !f.chart->seriesPoint(1, 0).isNull(); }));
  f.server.SetScript(
      R"({"rules":[{"path":"/securities/api/data/v1/get","status":200,"body":)"
      R"("{\"result\":{\"data\":[{\"SECUCODE\":\"000001.SZ\",\"GROUPLIST\":[]},)"
      R"({\"SECUCODE\":\"600519.SH\",\"GROUPLIST\":[{\"TRADE_DATE\":\"2025-02-07\",\"CLOSE_PRICE\":15}]}]}}"}]})");
  f.SetStocks({kSouth, kBank, kWine});
  ASSERT_TRUE(testsupport::PumpUntil([&f] { return !f.chart->seriesPoint(2, 4).isNull(); }));
  EXPECT_FALSE(f.chart->seriesPoint(0, 0).isNull());
  EXPECT_FALSE(f.chart->seriesPoint(1, 0).isNull());
}

TEST(FinanceTrend, IgnoredAnswersChangeNothingAndAreLogged) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  TrendFixture f;
  f.SetStocks({kBank});
  ASSERT_TRUE(f.WaitForDate(20250207));
  const QImage before = f.Picture();
  const std::string rules[] = {R"("status":500,"body":"busy")", R"("status":200,"body":"<html>busy</html>")",
                               R"("status":200,"body":"{\"result\":{\"data\":[]}}")"};
  const char* reasons[] = {"status 500", "not JSON", "no data"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(reasons[i]);
    f.server.SetScript(R"({"rules":[{"path":"/securities/api/data/v1/get","times":1,)" + rules[i] + "}]}");
    const size_t sent = f.Requests().size();
    const int logged = f.BusLog().count("answer ignored");
    f.SetStocks({kBank});  // the same stock again: a new request
    ASSERT_TRUE(testsupport::PumpUntil([&] { return f.BusLog().count("answer ignored") == logged + 1; }));
    EXPECT_TRUE(f.BusLog().contains(reasons[i])) << f.BusLog().toStdString();
    EXPECT_EQ(f.Requests().size(), sent + 1);
    EXPECT_EQ(f.chart->dates().size(), 5u);
    EXPECT_EQ(f.Picture(), before);
  }
}

TEST(FinanceTrend, ALateAnswerIsNotDrawn) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  TrendFixture f;
  f.server.SetScript(
      R"({"rules":[{"path":"/securities/api/data/v1/get","query":"INTERVAL_TYPE=\"01\"","delay_ms":1500}]})");
  f.SetStocks({kBank});
  f.Child<QComboBox>("dropListCycle")->setCurrentIndex(2);
  ASSERT_TRUE(f.WaitForDate(20240205));
  ASSERT_TRUE(testsupport::PumpUntil([&f] { return f.BusLog().contains("an earlier request's answer"); }));
  EXPECT_EQ(f.chart->dates(), (std::set<int>{20240205, 20250207}));
}

// Without the data centre's address the chart says there is no data instead of staying blank,
// and the log tells why, once.
TEST(FinanceTrend, WithoutTheDataCentresAddressItShowsNoDataAndLogsItOnce) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  TrendFixture f(SUITE_SOURCE_DIR "/qdlgforge/tests/data/trend", false);
  EXPECT_EQ(f.chart->emptyText(), QStringLiteral("暂无股票"));
  f.SetStocks({kBank});
  f.SetStocks({kBank, kSouth});
  f.Child<QComboBox>("dropListCycle")->setCurrentIndex(2);
  EXPECT_EQ(f.chart->emptyText(), QStringLiteral("暂无数据"));
  EXPECT_TRUE(f.Requests().empty());
  EXPECT_EQ(f.BusLog().count("datahub_domain_name is not set"), 1) << f.BusLog().toStdString();
  EXPECT_TRUE(testsupport::SavePng(f.Picture(), "qdlgforge", "pk-trend-no-data-centre").size());
}

}  // namespace
