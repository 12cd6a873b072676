// The finance trend chart's repaint: the element with 5 stocks x 40 dates (a generated answer
// served by testbed-server, taken through DataHub) renders itself into an image, against bare
// QPainter polylines of the same points, pens and antialiasing on an image of its size. Prints
// both times per paint and their ratio (element / polylines; aim: at most 2).
//
//   pk_trend_repaint_bench [paints]     (default 400; offscreen unless QT_QPA_PLATFORM is set)
//
// It measures in a copy of itself in a temporary program folder, where its libraries' logs go.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "BenchArgs.h"
#include "EnvKit.h"
#include "datahub/DataHubControl.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkelements/CElementStockPkFinanceTrend.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/TempFolder.h"
#include "testsupport/qt/QtTestApplication.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

struct BenchStock {
  const char* code;
  unsigned char market;
  const char* secuCode;
};
const BenchStock kStocks[] = {{"600000", 1, "600000.SH"},
                              {"600036", 1, "600036.SH"},
                              {"601318", 1, "601318.SH"},
                              {"600519", 1, "600519.SH"},
                              {"000001", 0, "000001.SZ"}};
constexpr int kDates = 40;

// The report file: 40 trading days of each stock, prices on a gentle wave.
std::string GeneratedReport() {
  std::string json = R"({"whole_rows": true, "rows": [)";
  for (int s = 0; s < 5; ++s) {
    json += std::string(s ? "," : "") + R"({"SECUCODE":")" + kStocks[s].secuCode +
            R"(","INTERVAL_TYPE":"01","GROUPLIST":[)";
    for (int d = 0; d < kDates; ++d) {
      char row[200];
      std::snprintf(
          row, sizeof(row),
          R"(%s{"TRADE_DATE":"2025-%02d-%02d 00:00:00","CLOSE_PRICE":%.2f,"PE_TTM":%.2f,"PB_MRQ":%.2f,"REGION_CHANGE":"%.2f"})",
          d ? "," : "", 1 + d / 28, 1 + d % 28, 10 + s * 3 + 2 * std::sin(d / 4.0 + s), 6.0 + s, 0.5 + s / 10.0,
          d * 0.1);
      json += row;
    }
    json += "]}";
  }
  return json + "]}";
}

double MsPerPaint(qint64 ns, int paints) { return ns / 1e6 / paints; }

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(argc, argv, "[paints]",
                        "The finance trend chart (5 stocks x 40 dates served by a testbed-server through DataHub)\n"
                        "repainting itself into an image (default 400 paints), against bare QPainter polylines of the\n"
                        "same points: both times per paint and their ratio (element / polylines). Runs in a temporary\n"
                        "program folder, offscreen unless QT_QPA_PLATFORM says otherwise.",
                        1);
  if (args.HelpAsked()) return args.PrintHelp();
  int paints = 400;
  if (!args.Known() || !args.Number(0, "number of paints", 1, 1000000, paints)) return CBenchArgs::kBadArguments;
  // Its libraries' logs go to the copy's folder and with it.
  if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, {});
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  testsupport::CTempFolder data("pk-trend-bench-data");
  data.Write("datacentre/RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE.json", GeneratedReport());
  testbed::CTestbedProcess server(data.Native());
  if (!server.Start()) {
    std::fprintf(stderr, "testbed-server did not start\n");
    return 1;
  }
  testsupport::CTempFolder install("pk-trend-bench-install");
  install.Write("config/datahub/datahub.ini", "[url]\ndatahub_domain_name=" + server.Url() + "/\n");
  install.Write("config/datahub/stocks.json",
                testsupport::ReadFile(SUITE_SOURCE_DIR "/testbed/data/pk/config/datahub/stocks.json"));
  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv().p;
  CComPtr<CDataMgr> centre = CDataHubControl::CreateDataMgr(QString::fromStdString(install.Native()).toStdWString());
  CGlobalEnv::SetMember(env->m_pDataMgr, centre);

  int result = 0;
  {
    CElementStockPkFinanceTrend chart{*CStockPKDataManager::getInstance()};
    chart.show();
    CStockPKDataManager* manager = CStockPKDataManager::getInstance();
    QVector<STOCK_DEFINE> stocks;
    for (const BenchStock& s : kStocks) {
      STOCK_DEFINE stock;
      stock.market = s.market;
      std::memcpy(stock.code, s.code, std::strlen(s.code));  // six characters, zero-padded
      stocks.append(stock);
    }
    CPkManagerState(*manager).m_vecCurStock = stocks;
    emit manager->currentStockPKListChanged();
    testsupport::PumpUntil([&] { return chart.dates().size() >= size_t(kDates); });
    if (chart.dates().size() != size_t(kDates)) {
      std::fprintf(stderr, "the answer did not come (%zu dates)\n", chart.dates().size());
      result = 1;
    } else {
      QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
      QElapsedTimer timer;
      // The element's own paint (its buttons, list and legend are child widgets, timed apart).
      const QWidget::RenderFlags own = QWidget::DrawWindowBackground;
      chart.render(&image, QPoint(), QRegion(), own);  // warm
      timer.start();
      for (int i = 0; i < paints; ++i) chart.render(&image, QPoint(), QRegion(), own);
      const qint64 element = timer.nsecsElapsed();
      timer.restart();
      for (int i = 0; i < paints; ++i) chart.render(&image);
      const qint64 withChildren = timer.nsecsElapsed();

      // The same points, pens and antialiasing, drawn bare.
      QVector<QPolygon> lines(5);
      for (int s = 0; s < 5; ++s)
        for (int g = 0; g < kDates; ++g) lines[s] << chart.seriesPoint(s, g);
      timer.restart();
      for (int i = 0; i < paints; ++i) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::black);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (int s = 0; s < 5; ++s) {
          painter.setPen(QPen(chart.stockColor(s), 1));
          painter.drawPolyline(lines[s]);
        }
      }
      const qint64 bare = timer.nsecsElapsed();
      std::printf("pk_trend_repaint: %d paints of %dx%d, 5 stocks x %d dates\n", paints, chart.width(), chart.height(),
                  kDates);
      std::printf("  element:   %.3f ms per paint\n", MsPerPaint(element, paints));
      std::printf("  polylines: %.3f ms per paint\n", MsPerPaint(bare, paints));
      std::printf("  ratio:     %.2f\n", double(element) / double(bare));
      std::printf("  (with its child widgets: %.3f ms per paint)\n", MsPerPaint(withChildren, paints));
    }
  }
  CGlobalEnv::SetMember(env->m_pDataMgr, nullptr);
  centre.Release();
  env.Release();
  CGlobalEnv::UninitGlobalEnv();
  return result;
}
