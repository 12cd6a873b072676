// The measuring side of pk_quote_push: pkhost's session; first DataHub's share alone (ticks
// pushed to a requester that only resolves the handle), then with the stock PK dialog open for
// five stocks alternating rounds of (a) ticks injected into DataHub's centre, each pushed to the
// dialog's data manager, and (b) the same tick's visible work done plainly: a QStandardItemModel
// of the table's shape behind a shown QTableView takes the texts and colours of the cells the
// dialog refreshes (the quote values of the five formatted anew, the best of each row marked)
// with one dataChanged over them, and the comparison chart updates as on a push. The reference
// is DataHub's share plus (b), per tick. Prints the medians and the ratio (reference / dialog:
// how many times longer the dialog takes for a tick than the plain way).
//
//   pk-quote-push-host --server URL [--rounds N]     (run from the installation it lies in)
#include <QJsonArray>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CPackager.h"
#include "EnvKit.h"
#include "datahub/AnswerRecords.h"
#include "datahub/DataHubControl.h"
#include "datahub/RequestRecords.h"
#include "platform/mfc.h"
#include "platform/win32.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
#include "qdlgforge/pkelements/CElementPKCompare.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qdlgforge/pklist/StockPKModel.h"
#include "qshellkit/IDataRequestDelegate.h"
#include "testbed/pkhost/PkHostSession.h"

namespace {

using pkhost::PumpUntil;

const char* const kStocks[5] = {"600000.SH", "600036.SH", "000001.SZ", "300750.SZ", "601318.SH"};
constexpr qint64 kRoundNs = 300 * 1000 * 1000;  // each loop runs at least this long per round
constexpr int kChunk = 100;                     // calls between looks at the clock

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp(L"pk-quote-push-host") {}
};

// Takes a push as the Qt layer does (the handle through the environment's table) and lets go.
class CBareRequester : public IDataRequestDelegate {
 public:
  CBareRequester() { addRecvImpl(); }
  bool receiveData(unsigned int, QSharedPointer<IDataBase> data) override {
    const auto* value = dynamic_cast<IDataRecvBase*>(data.data());
    CComPtr<IUnknown> answer;
    if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv(); env && value)
      env->GetObjectByHandle(answer, static_cast<UINT>(value->m_nValue & 0xFFFFFFFF));
    m_resolved += answer != nullptr;
    return true;
  }
  long long m_resolved = 0;
};

// The table's text for the latest price of the stock whose column heading holds `code`.
QString LatestPrice(CStocksPKDlg* dialog, const QString& code) {
  const QJsonArray rows = pkhost::TableTexts(dialog);
  if (rows.isEmpty()) return QString();
  const QJsonArray heading = rows.first().toArray();
  for (int column = 2; column < heading.size(); ++column) {
    if (!heading.at(column).toString().contains(code)) continue;
    for (const QJsonValue& row : rows)
      if (row.toArray().at(1).toString().startsWith(QStringLiteral("最新价")))
        return row.toArray().at(column).toString();
  }
  return QString();
}

std::vector<STOCK_DEFINE> FiveStocks() {
  std::vector<STOCK_DEFINE> stocks;
  STOCK_DEFINE stock;
  for (const char* text : kStocks)
    if (pkhost::ParseStock(QString::fromLatin1(text), stock)) stocks.push_back(stock);
  return stocks;
}

struct CTick {
  std::string line;
  QString code;
  QString price;  // as the table shows it
};

// Ticks for the five in turn, each with a price of two decimals not seen just before.
std::vector<CTick> MakeTicks(int count) {
  const std::vector<STOCK_DEFINE> stocks = FiveStocks();
  std::vector<CTick> ticks;
  for (int i = 0; i < count; ++i) {
    const STOCK_DEFINE& stock = stocks[static_cast<size_t>(i) % stocks.size()];
    const QString price = QString::number(20.0 + (i / 5 % 200) / 100.0, 'f', 2);
    char line[160];
    std::snprintf(line, sizeof line, R"({"code":"%.16s","market":%d,"latest":%s})", stock.code, stock.market,
                  price.toLatin1().constData());
    ticks.push_back({line, QString::fromLatin1(stock.code, int(qstrnlen(stock.code, sizeof stock.code))), price});
  }
  return ticks;
}

// Calls `step(i)` in chunks until a round's time has passed; calls per second.
double CallsPerSecond(const std::function<void(long long)>& step, long long& calls) {
  QElapsedTimer timer;
  timer.start();
  const long long first = calls;
  while (timer.nsecsElapsed() < kRoundNs)
    for (int i = 0; i < kChunk; ++i) step(calls++);
  return (calls - first) * 1e9 / timer.nsecsElapsed();
}

// The table's cells as a plain model would keep them: a QStandardItemModel of the dialog
// model's shape behind a shown QTableView. A tick sets its price; every stock column's quote
// rows get their texts formatted anew and their colours (the best of a row marked, rises and
// falls of the price rows), all other cells their texts and colours again, announced by one
// dataChanged over the stock columns as the dialog's model does; then the comparison chart
// recalculates as it does on a push.
class CPlainTable {
 public:
  explicit CPlainTable(CStocksPKDlg* dialog) : m_dialog(dialog) {
    const QJsonArray rows = pkhost::TableTexts(dialog);
    StockPKModel* shown = dialog->ui.widgetPkList->model();
    m_model.setRowCount(rows.size());
    m_model.setColumnCount(rows.isEmpty() ? 0 : rows.first().toArray().size());
    for (int r = 0; r < rows.size(); ++r) {
      const QJsonArray cells = rows.at(r).toArray();
      for (int c = 0; c < cells.size(); ++c) m_model.setItem(r, c, new QStandardItem(cells.at(c).toString()));
      const int id = shown->formulaIdAt(r);
      m_quoteRow.push_back(r > 0 && id != 0 &&
                           CStockPKDataManager::getInstance()->getFormulaKind(static_cast<STOCK_PK_FORMULA_ID>(id)) ==
                               0);
      m_factor.push_back(1.0 + r * 0.37);
    }
    m_values.assign(static_cast<size_t>(rows.size()) * kStockCount, 1.0);
    m_view.setModel(&m_model);
    m_view.horizontalHeader()->hide();
    m_view.verticalHeader()->hide();
    m_view.resize(dialog->ui.widgetPkList->size());
    m_view.show();
  }
  void Tick(int stock, double price) {
    const int rows = m_model.rowCount();
    for (int r = 1; r < rows; ++r) Value(r, stock) = price * m_factor[static_cast<size_t>(r)];
    {
      const QSignalBlocker quiet(&m_model);
      for (int r = 1; r < rows; ++r) {
        double best = -1;
        for (int s = 0; s < kStockCount; ++s) best = std::max(best, Value(r, s));
        for (int s = 0; s < kStockCount; ++s) {
          QStandardItem* item = m_model.item(r, 2 + s);
          if (m_quoteRow[static_cast<size_t>(r)]) item->setText(QString::number(Value(r, s), 'f', 2));
          else item->setText(item->text());
          const bool priceRow = r <= 2;
          item->setForeground(Value(r, s) == best ? m_best : priceRow ? (s % 2 ? m_rise : m_fall) : m_text);
        }
      }
    }
    emit m_model.dataChanged(m_model.index(1, 2), m_model.index(rows - 1, 1 + kStockCount));
    QMetaObject::invokeMethod(m_dialog->ui.widgetPkCompare, "onRefreshQuoteData", Qt::DirectConnection,
                              Q_ARG(QVector<STOCK_DEFINE>, m_dialog->ui.widgetPkList->stocks()));
  }

 private:
  static constexpr int kStockCount = 5;
  double& Value(int row, int stock) { return m_values[static_cast<size_t>(row) * kStockCount + stock]; }

  CStocksPKDlg* m_dialog;
  QStandardItemModel m_model;
  QTableView m_view;
  std::vector<bool> m_quoteRow;
  std::vector<double> m_factor;
  std::vector<double> m_values;
  const QBrush m_best{QColor(255, 102, 0)}, m_rise{QColor(227, 31, 39)}, m_fall{QColor(0, 168, 74)},
      m_text{QColor(220, 222, 226)};
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// DataHub's share before the dialog opens: the same ticks pushed to a requester subscribed to
// the five that only resolves the handle. Pushes per second (median of the rounds).
double MeasureHubAlone(pkhost::CSession& session, int rounds) {
  CBareRequester requester;
  _APPLY_PUSH_FAV_DATA_ subscription;
  subscription.vecStock = FiveStocks();
  session.m_centre->RequestCmd(requester.dataID(), REQUEST_CMD_PUSH_FAV_DATA, 0, &subscription, false);
  CDataHubControl control(session.m_centre);
  const std::vector<CTick> ticks = MakeTicks(1000);
  std::vector<double> rates;
  long long injected = 0;
  for (int round = 0; round < rounds; ++round)
    rates.push_back(
        CallsPerSecond([&](long long i) { control.InjectQuote(ticks[static_cast<size_t>(i % 1000)].line); }, injected));
  session.m_centre->RequestCmd(requester.dataID(), REQUEST_CMD_PUSH_FAV_DATA, 2, &subscription, false);
  if (requester.m_resolved != injected)
    std::fprintf(stderr, "DataHub alone: %lld of %lld ticks reached the requester\n", requester.m_resolved, injected);
  return Median(rates);
}

int Measure(pkhost::CSession& session, int rounds, double hubRate) {
  CStocksPKDlg* dialog = session.Dialog();
  if (!dialog) return std::fprintf(stderr, "the stock PK dialog did not open\n"), 2;
  auto pricesShown = [&] {
    for (const char* stock : kStocks) {
      const QString text = LatestPrice(dialog, QString::fromLatin1(stock).left(6));
      if (text.isEmpty() || text == "--") return false;
    }
    return true;
  };
  if (!PumpUntil(pricesShown, 60)) return std::fprintf(stderr, "the five prices did not show\n"), 2;
  CDataHubControl control(session.m_centre);
  // Subscribed: a tick reaches the table.
  if (!control.InjectQuote(R"({"code":"600000","market":1,"latest":19.99})") ||
      !PumpUntil([&] { return LatestPrice(dialog, "600000") == "19.99"; }, 20))
    return std::fprintf(stderr, "a tick did not reach the table\n"), 2;

  long long pushesSeen = 0;
  QObject::connect(CStockPKDataManager::getInstance(), &CStockPKDataManager::refreshQuoteData, dialog,
                   [&pushesSeen] { ++pushesSeen; });
  const std::vector<CTick> ticks = MakeTicks(1000);

  CPlainTable plain(dialog);
  std::vector<double> dialogRates, plainRates;
  long long injected = 0, plainTicks = 0, refused = 0;
  for (int round = 0; round < rounds; ++round) {
    dialogRates.push_back(CallsPerSecond(
        [&](long long i) { refused += !control.InjectQuote(ticks[static_cast<size_t>(i % 1000)].line); }, injected));
    QApplication::processEvents();  // what the model updates queued (painting) runs between rounds
    plainRates.push_back(CallsPerSecond(
        [&](long long i) { plain.Tick(int(i % 5), ticks[static_cast<size_t>(i % 1000)].price.toDouble()); },
        plainTicks));
    QApplication::processEvents();
  }

  // Every tick reached the data manager, and the last one shows in the table.
  const CTick& last = ticks[static_cast<size_t>((injected - 1) % 1000)];
  const bool lastShown = LatestPrice(dialog, last.code) == last.price;
  const double dialogRate = Median(dialogRates), plainRate = Median(plainRates);
  const double referenceRate = 1 / (1 / hubRate + 1 / plainRate);
  std::printf(
      "%d rounds; %lld ticks pushed to the dialog (%lld refused, %lld pushes handled, last tick shown: %s); "
      "%lld plain ticks\n",
      rounds, injected, refused, pushesSeen, lastShown ? "yes" : "no", plainTicks);
  std::printf("stock PK dialog (tick, push, recomputation, best values, model, chart): %.0f pushes/s (%.2f us each)\n",
              dialogRate, 1e6 / dialogRate);
  std::printf("reference: DataHub's share plus the plain table and chart: %.0f pushes/s (%.2f us each)\n",
              referenceRate, 1e6 / referenceRate);
  std::printf("  DataHub (tick, push to a resolving requester, no dialog): %.0f pushes/s (%.2f us each)\n", hubRate,
              1e6 / hubRate);
  std::printf("  plain QStandardItemModel behind a QTableView, and the chart: %.0f ticks/s (%.2f us each)\n", plainRate,
              1e6 / plainRate);
  std::printf("ratio: %.2f\n", referenceRate / dialogRate);
  return pushesSeen == injected && lastShown ? 0 : 3;
}

QString Option(int argc, char** argv, const char* name, const QString& fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name) return QString::fromLocal8Bit(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const QString server = Option(argc, argv, "--server", QString());
  const int rounds = std::max(1, Option(argc, argv, "--rounds", "7").toInt());
  CBenchApp app;
  pkhost::CSession session;
  if (!session.Start(&app, server)) return 3;
  int result = 1;
  QTimer::singleShot(0, [&] {
    const double hubRate = MeasureHubAlone(session, rounds);
    QStringList stocks;
    for (const char* stock : kStocks) stocks << QString::fromLatin1(stock);
    result = session.Open(stocks) ? Measure(session, rounds, hubRate) : 4;
    PostQuitMessage(0);
  });
  session.Run(&app);
  session.Stop();
  return result;
}
