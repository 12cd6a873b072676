// The measuring side of pk_quote_push: pkhost's session; first DataHub's share alone (ticks
// pushed to a requester that only resolves the handle), then with the stock PK dialog open for
// five stocks alternating rounds of (a) ticks injected into DataHub's centre, each pushed to the
// dialog's data manager, and (b) a bare loop of QLinkCore's sendData(id, 105, handle) to a
// requester that only resolves and releases the handle. Prints the medians and the ratio.
//
//   pk-quote-push-host --server URL [--rounds N]     (run from the installation it lies in)
#include <QJsonArray>
#include <QApplication>
#include <QElapsedTimer>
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
#include "outside/recorder/QLinkCoreExports.h"
#include "platform/mfc.h"
#include "platform/win32.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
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

  // The bare path: one push answer as DataHub makes it, registered once, sent again and again.
  std::string failure;
  outside::QLinkSendDataFn sendData = outside::BindQLinkSendData(L"DataHub.dll", failure);
  if (!sendData) return std::fprintf(stderr, "QLinkCore's sendData: %s\n", failure.c_str()), 2;
  CBareRequester requester;
  CComPtr<CPackager<_NEEDDATA_SAFE>> answer(new CPackager<_NEEDDATA_SAFE>());
  CComPtr<CPackager<_FIELD_DATA_SAFE_TAG_N>> body(new CPackager<_FIELD_DATA_SAFE_TAG_N>());
  CComPtr<CPackager<_APPLY_PUSH_FAV_DATA_>> echo(new CPackager<_APPLY_PUSH_FAV_DATA_>());
  echo->m_data.vecStock = FiveStocks();
  body->m_data.vecStock.push_back(echo->m_data.vecStock.front());
  answer->m_data.spData = body;
  answer->m_data.spApply = echo;
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  const UINT handle = env->RegisterObjectHandle(answer);

  std::vector<double> dialogRates, bareRates;
  long long injected = 0, sent = 0, refused = 0;
  for (int round = 0; round < rounds; ++round) {
    dialogRates.push_back(CallsPerSecond(
        [&](long long i) { refused += !control.InjectQuote(ticks[static_cast<size_t>(i % 1000)].line); }, injected));
    QApplication::processEvents();  // what the model updates queued (painting) runs between rounds
    bareRates.push_back(
        CallsPerSecond([&](long long) { sendData(requester.dataID(), REQUEST_CMD_PUSH_FAV_DATA, int(handle)); }, sent));
  }
  env->RemoveObjectHandle(handle);

  // Every tick reached the data manager, and the last one shows in the table.
  const CTick& last = ticks[static_cast<size_t>((injected - 1) % 1000)];
  const bool lastShown = LatestPrice(dialog, last.code) == last.price;
  const double dialogRate = Median(dialogRates), bareRate = Median(bareRates);
  std::printf(
      "%d rounds; %lld ticks pushed to the dialog (%lld refused, %lld pushes handled, last tick shown: %s); "
      "%lld bare sends (%lld resolved)\n",
      rounds, injected, refused, pushesSeen, lastShown ? "yes" : "no", sent, requester.m_resolved);
  std::printf("stock PK dialog (tick, push, recomputation, best values, model): %.0f pushes/s (%.2f us each)\n",
              dialogRate, 1e6 / dialogRate);
  std::printf("  of which DataHub (tick, push to a resolving requester, no dialog): %.0f pushes/s (%.2f us each)\n",
              hubRate, 1e6 / hubRate);
  std::printf("bare QLinkCore sendData to a resolving requester: %.0f pushes/s (%.2f us each)\n", bareRate,
              1e6 / bareRate);
  std::printf("ratio: %.2f\n", bareRate / dialogRate);
  return pushesSeen == injected && requester.m_resolved == sent && lastShown ? 0 : 3;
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
