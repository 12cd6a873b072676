// The end-to-end run's host: pkhost's session in an installation laid out from build/bin, with
// DataHub's centre over the testbed-server the test started. It opens the stock PK dialog for
// 600000.SH, brings the table to five stocks, waits for the values, posts a tick, saves, lists,
// updates and deletes a record, hides and shows the dialog, and prints what it saw as JSON lines
// ({"step":...}); pictures go to --output.
//
//   pk-e2e-host --server URL --output DIR
#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "datahub/DataHubControl.h"
#include "platform/mfc.h"
#include "platform/win32.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlg.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlgUi.h"
#include "qdlgforge/pkdialogs/CStockTableModel.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
#include "qdlgforge/pkelements/CElementPkHistoryRecords.h"
#include "qdlgforge/pkelements/CPkRecordTableViewModel.h"
#include "qdlgforge/pkelements/CElementPKCompare.h"
#include "qdlgforge/pkelements/CElementStockPkFinanceTrend.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qdlgforge/pklist/StockPKDelegate.h"
#include "qdlgforge/pklist/StockPKModel.h"
#include "testbed/pkhost/PkHostSession.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

using pkhost::PumpUntil;

class CE2EApp : public CWinApp {
 public:
  CE2EApp() : CWinApp(L"pk-e2e-host") {}
};

void Print(QJsonObject line) {
  std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
}

// The text of the item row whose item column reads `item`, for stock column `stock` (0 first).
QString Cell(CStocksPKDlg* dialog, const QString& item, int stock) {
  const QJsonArray rows = pkhost::TableTexts(dialog);
  for (const QJsonValue& row : rows)
    if (row.toArray().at(1).toString().startsWith(item)) return row.toArray().at(2 + stock).toString();
  return QString();
}

bool AllFilled(CStocksPKDlg* dialog, const QString& item, int stocks) {
  for (int i = 0; i < stocks; ++i) {
    const QString text = Cell(dialog, item, i);
    if (text.isEmpty() || text == "--") return false;
  }
  return true;
}

int CacheEntries() {
  CStockPKDataManager* manager = CStockPKDataManager::getInstance();
  CPkManagerState state(*manager);
  return static_cast<int>(state.m_quoteDataCache.size() + state.m_normalDataCache.size() +
                          state.m_financeDataCache.size());
}

void Scenario(pkhost::CSession& session, const QString& output) {
  CStocksPKDlg* dialog = session.Dialog();
  QJsonObject opened{{"step", "opened"}, {"dialog", dialog != nullptr}};
  if (!dialog) return Print(opened);
  opened["filled"] = PumpUntil([&] { return AllFilled(dialog, QStringLiteral("最新价"), 1); });
  opened["table"] = pkhost::TableTexts(dialog);
  Print(opened);

  // Five stocks through the table's add action: the add-stocks dialog runs modally; once it shows,
  // its own-stock tab (600000, 300750, 830799, 600519, 000001, 688981) gets four more rows checked
  // (all but 600519, whose price would flatten the others' bars) and is confirmed.
  QJsonObject added{{"step", "add"}};
  QTimer::singleShot(0, [&added] {
    CAddPKStocksDlg* adder = nullptr;
    PumpUntil([&adder] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<CAddPKStocksDlg*>(widget); found && found->isVisible()) adder = found;
      return adder != nullptr;
    });
    added["shown"] = adder != nullptr;
    if (!adder) return;
    adder->widgets().btnSelfStocks->click();
    added["ownRows"] = adder->stockModel()->rowCount();
    QTableView* rows = adder->widgets().tableViewStocks;
    for (int row : {1, 2, 4, 5}) {
      const QPoint at = rows->visualRect(adder->stockModel()->index(row, 2)).center();
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, rows->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rows->viewport(), &click);
      }
    }
    adder->widgets().btnConfirm->click();
  });
  emit dialog->ui.widgetPkList->delegate()->signalAddColumn();
  added["columns"] = dialog->ui.widgetPkList->model()->columnCount();
  Print(added);
  QJsonObject filled{{"step", "five"}};
  filled["filled"] = PumpUntil([&] {
    return AllFilled(dialog, QStringLiteral("最新价"), 5) && AllFilled(dialog, QStringLiteral("市盈增长比"), 5) &&
           AllFilled(dialog, QStringLiteral("基本每股收益"), 5);
  });
  filled["table"] = pkhost::TableTexts(dialog);
  dialog->resize(1290, 760);
  // The trend chart takes its answer: a last point for each of the five.
  filled["trendAnswered"] = PumpUntil([&] {
    const CElementStockPkFinanceTrend* chart = dialog->ui.widgetStockPkFinanceTrend;
    for (int i = 0; i < 5; ++i)
      if (chart->dates().empty() || chart->seriesPoint(i, int(chart->dates().size()) - 1).isNull()) return false;
    return true;
  });
  QApplication::processEvents();
  filled["png"] = dialog->grab().save(output + "/pk-e2e-detail.png");
  // Pixel probes: per stock, across how many pixel columns of the drawing area (above the legend)
  // a pixel shows its colour. Interval changes, which part after the first day where the prices
  // and ratios of the two banks overlap.
  CElementStockPkFinanceTrend* chart = dialog->ui.widgetStockPkFinanceTrend;
  chart->findChild<QPushButton*>("btnRegionChange")->click();
  QApplication::processEvents();
  const QImage trend = chart->grab().toImage();
  const QRect area = chart->findChild<QWidget*>("widgetPaint")->geometry();
  // A pixel belongs to the nearest of the background and the five colours; the axes stay out.
  auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  const QColor background = trend.pixelColor(area.right() - 2, area.top() + 2);
  auto owner = [&](const QColor& pixel) {
    int best = -1;
    int bestDistance = distance(pixel, background);
    for (int i = 0; i < 5; ++i)
      if (distance(pixel, chart->stockColor(i)) < bestDistance) {
        best = i;
        bestDistance = distance(pixel, chart->stockColor(i));
      }
    return best;
  };
  QJsonArray trendColumns;
  for (int i = 0; i < 5; ++i) {
    int columns = 0;
    for (int x = area.left() + 55; x <= area.right() - 12 && x < trend.width(); ++x) {
      bool shown = false;
      for (int y = area.top() + 2; y <= area.bottom() - 35 && y < trend.height() && !shown; ++y)
        shown = owner(trend.pixelColor(x, y)) == i;
      columns += shown;
    }
    trendColumns.append(columns);
  }
  filled["trendWidth"] = chart->plotRect().width();
  filled["trendColumns"] = trendColumns;
  filled["trendDates"] = int(chart->dates().size());
  chart->findChild<QPushButton*>("btnClosePrice")->click();
  const QImage bars = dialog->ui.widgetPkCompare->grab().toImage();
  const QRgb bar = dialog->ui.widgetPkCompare->barColor().rgb() & 0xFFFFFF;
  int mostRuns = 0;
  for (int y = 0; y < bars.height(); ++y) {
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < bars.width(); ++x) {
      const bool on = (bars.pixel(x, y) & 0xFFFFFF) == bar;
      runs += on && !inside;
      inside = on;
    }
    mostRuns = std::max(mostRuns, runs);
  }
  filled["bars"] = mostRuns;
  Print(filled);

  // A tick for 600000.SH reaches its latest price.
  CDataHubControl control(session.m_centre);
  QJsonObject tick{{"step", "tick"}};
  tick["injected"] = control.InjectQuote(R"({"code":"600000","market":1,"latest":13.57})");
  tick["shown"] = PumpUntil([&] { return Cell(dialog, QStringLiteral("最新价"), 0) == "13.57"; }, 20);
  tick["text"] = Cell(dialog, QStringLiteral("最新价"), 0);
  Print(tick);

  // Save, list, reopen and update, delete: each in the centre's store.
  int64_t now = 1000000;
  dialog->m_clock = [&now] { return now; };
  std::vector<StockPkRecord> records;
  QJsonObject saved{{"step", "records"}};
  dialog->ui.btnSaveRecord->click();
  session.m_centre->GetAllStockPkRecords(records);
  saved["afterSave"] = static_cast<int>(records.size());
  saved["stocksSaved"] = records.empty() ? 0 : static_cast<int>(records[0].vecStock.size());
  const std::string uuid = records.empty() ? std::string() : records[0].strUuid;
  dialog->ui.btnPKHistory->click();
  CElementPkHistoryRecords* history = dialog->ui.widgetPKHistory;
  saved["listed"] = history->m_model->rowCount();
  QApplication::processEvents();
  saved["historyPng"] = dialog->grab().save(output + "/pk-e2e-history.png");
  history->onRecordDetailClicked(0);  // reopen: back on the detail page
  saved["page"] = dialog->m_currentPage;
  now += 2000;
  dialog->ui.btnSaveRecord->click();
  records.clear();
  session.m_centre->GetAllStockPkRecords(records);
  saved["afterUpdate"] = static_cast<int>(records.size());
  saved["sameUuid"] = !records.empty() && records[0].strUuid == uuid;
  dialog->ui.btnPKHistory->click();
  history->onRecordDeleteClicked(0);
  records.clear();
  session.m_centre->GetAllStockPkRecords(records);
  saved["afterDelete"] = static_cast<int>(records.size());
  saved["listedAfterDelete"] = history->m_model->rowCount();
  dialog->ui.btnPKDetail->click();
  Print(saved);

  // Hidden: 10028 = 0 reaches the data manager, which empties its caches; shown: asked anew.
  QJsonObject hidden{{"step", "hide"}};
  hidden["cachesBefore"] = CacheEntries();
  dialog->hide();
  hidden["emptied"] = PumpUntil([] { return CacheEntries() == 0; }, 20);
  const size_t requests = control.RequestLines().size();
  dialog->show();
  hidden["askedAgain"] = PumpUntil([&] { return control.RequestLines().size() > requests; }, 20);
  hidden["filledAgain"] = PumpUntil([&] { return AllFilled(dialog, QStringLiteral("最新价"), 5); });
  Print(hidden);
}

}  // namespace

int main(int argc, char** argv) {
  QString server, output;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--server") server = QString::fromLocal8Bit(argv[i + 1]);
    if (std::string(argv[i]) == "--output") output = QString::fromLocal8Bit(argv[i + 1]);
  }
  CE2EApp app;
  pkhost::CSession session;
  if (!session.Start(&app, server)) return 3;
  if (!session.Open({"600000.SH"})) return 4;
  QTimer::singleShot(0, [&] {
    Scenario(session, output);
    PostQuitMessage(0);
  });
  const int result = session.Run(&app);
  Print(QJsonObject{{"step", "end"}, {"result", result}});
  session.Stop();
  return 0;
}
