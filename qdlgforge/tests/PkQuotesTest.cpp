// The PK data manager's quote push and broadcasts through DataHub's centre: a tick recomputes
// the quote values (zero divisors, no trade yet, board names), log-ons make report values stale
// once per trading day, and the configuration, user and dialog broadcasts.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QWidget>

#include <cfloat>

#include "PkDataTestSupport.h"
#include "qdlgforge/pkdata/PkNumberFormat.h"
#include "qshellkit/BroadcastTypes.h"
#include "qshellkit/IBroadcastBase.h"
#include "qshellkit/IBroadcastClass.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

// What ElementKit looks for to tell that a comparison dialog shows: the class name alone (kept
// apart from QDlgForge's own dialog of that name).
class CStocksPKDlg : public QWidget {
  Q_OBJECT
};

using pktest::Stock;

const STOCK_DEFINE kA = Stock("600000", 1);
const STOCK_DEFINE kB = Stock("600036", 1);
const QString kQ3 = QStringLiteral("2025三季报");

// Notes the broadcasts of the types it registered, after the manager has had them.
class CNoted : public IBroadcastClass {
 public:
  explicit CNoted(const QSet<int>& types) { addRegisterBroadTypes(types); }
  bool recvBroadcast(int type, BROADCAST_DATA) override {
    ++counts[type];
    return true;
  }
  QMap<int, int> counts;
};

QString Quote(CStockPKDataManager& manager, const STOCK_DEFINE& stock, int id) {
  STOCK_PK_QUOTE_DATA data;
  manager.getStockQuoteData(stock, data);
  return manager.formatQuoteValue(id, data, nullptr);
}

TEST(PkQuotes, ATickRecomputesTheQuoteValuesOfTheComparedStocks) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  CPkManagerState state(manager);
  QSignalSpy quotes(&manager, &CStockPKDataManager::refreshQuoteData);
  manager.setCurrentStockPK({kA}, kQ3, true);
  ASSERT_TRUE(centre.Control().InjectQuote(R"({"code":"600000","market":1,"latest":12.34,"prev_close":11.62})"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return quotes.count() >= 1; }));
  EXPECT_EQ(quotes.last()[0].value<QVector<STOCK_DEFINE>>(), QVector<STOCK_DEFINE>{kA});
  EXPECT_EQ(Quote(manager, kA, 10001), "12.34");
  EXPECT_EQ(Quote(manager, kA, 10002), "6.20%");
  EXPECT_EQ(Quote(manager, kA, 10004), formatBigNumber(29352000000.0 * 12.34, false));
  EXPECT_EQ(Quote(manager, kA, 10003), "银行");  // the board's GB18030 name
  EXPECT_EQ(state.m_quoteDataCache[kA].direction, 1);

  // Before the opening: the previous close stands in for the price.
  const int before = quotes.count();
  ASSERT_TRUE(centre.Control().InjectQuote(R"({"code":"600000","market":1,"latest":0,"prev_close":10})"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return quotes.count() > before; }));
  EXPECT_EQ(Quote(manager, kA, 10001), "--");
  EXPECT_EQ(Quote(manager, kA, 10002), "--");
  EXPECT_EQ(state.m_quoteDataCache[kA].direction, 0);
  EXPECT_EQ(Quote(manager, kA, 10004), formatBigNumber(29352000000.0 * 10, false));
}

TEST(PkQuotes, ZeroDivisorsBoardsAndTheCustomReportColumns) {
  // A stock with zero basic values and no board, and one whose board name needs GB18030.
  TESTSUPPORT_IN_PROGRAM_COPY(std::map<std::string, std::string>{
      {"config/StockPkFormulaList.xml", pktest::ShippedList(true)}, {"config/datahub/stocks.json", R"({"stocks":[
        {"code":"600000","market":1,"name":"甲","kind":"a_share","quote":{"latest":10.5,"prev_close":10},
         "basic":{"total_shares":1000,"circulating_shares":500,"eps":0,"revenue":0,"net_profit_deducted":0},
         "board":0,"pe":5,"pb":1},
        {"code":"600036","market":1,"name":"乙","kind":"a_share","quote":{"latest":8,"prev_close":8},
         "basic":{"total_shares":100,"circulating_shares":100,"eps":2,"revenue":400,"net_profit_deducted":200},
         "board":7,"pe":5,"pb":1},
        {"code":"BK0007","market":90,"name":"𠮷野板块","kind":"board"}]})"}});
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  CPkManagerState state(manager);
  QSignalSpy normal(&manager, &CStockPKDataManager::refreshStockPKNormalData);
  state.m_quoteDataCache[kA].boardName = "kept";
  QVector<STOCK_DEFINE> both;  // appended: GCC misreads an initializer list of packed keys here
  both << kA << kB;
  manager.setCurrentStockPK(both, kQ3, true);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return normal.count() >= 1; }));
  // The custom answer's cash flow and dividend (600000.SH: 45376464696 and 0.7955) were taken up.
  STOCK_PK_QUOTE_DATA a = state.m_quoteDataCache[kA];
  EXPECT_DOUBLE_EQ(a.valuePerOperateCash, 10500.0 / 45376464696.0);
  EXPECT_EQ(Quote(manager, kA, 10037), "7.58%");
  EXPECT_EQ(Quote(manager, kA, 10030), "0.00");  // A and B zero: 0
  EXPECT_EQ(Quote(manager, kA, 10032), "0.00");
  EXPECT_EQ(Quote(manager, kA, 10035), "--");    // C zero: missing
  EXPECT_EQ(Quote(manager, kA, 10003), "kept");  // no board: the name stays
  EXPECT_EQ(Quote(manager, kA, 10050), "1000");  // "股": whole
  EXPECT_EQ(Quote(manager, kA, 10005), "5250.00");
  EXPECT_EQ(Quote(manager, kB, 10003), "𠮷野板块");
  EXPECT_EQ(Quote(manager, kB, 10030), "4.00");
  EXPECT_EQ(Quote(manager, kB, 10035), "4.00");
  EXPECT_EQ(Quote(manager, kB, 10002), "0.00%");
  EXPECT_EQ(state.m_quoteDataCache[kB].direction, 0);
}

// Plausible inputs whose products or ratios no value can be: each such value shows as missing
// and stays out of the best values, never as "inf" or a 20-digit figure.
TEST(PkQuotes, ProductsAndRatiosBeyondAnyValueShowAsMissing) {
  TESTSUPPORT_IN_PROGRAM_COPY(std::map<std::string, std::string>{
      {"config/StockPkFormulaList.xml", pktest::ShippedList(true)}, {"config/datahub/stocks.json", R"({"stocks":[
        {"code":"600000","market":1,"name":"甲","kind":"a_share","quote":{"latest":10,"prev_close":10},
         "basic":{"total_shares":9e17,"circulating_shares":9e17,"eps":1e-5,"revenue":1e-5,"net_profit_deducted":1e-5},
         "pe":-1e30,"pb":1}]})"}});
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  QSignalSpy quotes(&manager, &CStockPKDataManager::refreshQuoteData);
  manager.setCurrentStockPK({kA}, kQ3, true);
  ASSERT_TRUE(centre.Control().InjectQuote(R"({"code":"600000","market":1,"latest":10})"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return quotes.count() >= 1; }));
  // clang-format off
  const std::pair<int, const char*> cells[] = {
      {10001, "10.00"}, {10050, "900000.00万亿"}, {10030, "1000000.00"},
      {10004, "--"},    {10005, "--"},           {10032, "--"}, {10035, "--"}, {10034, "--"},
      {10031, "0.00"},  // a PE the stock file could not hold is none: the centre hands over 0
  };
  // clang-format on
  for (const auto& [id, text] : cells) EXPECT_EQ(Quote(manager, kA, id), text) << id;
}

TEST(PkQuotes, LogOnsMakeReportValuesStaleOncePerTradingDayAndRenewThePushWhileADialogShows) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  CPkManagerState state(manager);
  CNoted noted({BROADCAST_QUOTE_LOGON});
  QSignalSpy normal(&manager, &CStockPKDataManager::refreshStockPKNormalData);
  QSignalSpy finance(&manager, &CStockPKDataManager::refreshStockPKFinanceData);
  manager.setCurrentStockPK({kA}, kQ3, true);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return normal.count() == 1 && finance.count() == 1; }));
  ASSERT_FALSE(state.m_normalDataCache[kA].receivedTicks.isEmpty());
  ASSERT_EQ(centre.Requests(105).size(), 1u);

  ASSERT_TRUE(centre.Control().SetMarketDate(20251114));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return noted.counts[BROADCAST_QUOTE_LOGON] == 1; }));
  EXPECT_TRUE(state.m_normalDataCache[kA].receivedTicks.isEmpty());
  EXPECT_NE(state.m_financeDataCache[kA][kQ3].epsjb, DBL_MAX);  // values stay shown
  EXPECT_TRUE(state.m_financeDataCache[kA][kQ3].receivedTicks.isEmpty());
  EXPECT_EQ(centre.Requests(105).size(), 1u);  // no dialog: no new push

  state.m_normalDataCache[kA].receivedTicks[10036] = 1;
  ASSERT_TRUE(centre.Control().SetMarketDate(20251114));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return noted.counts[BROADCAST_QUOTE_LOGON] == 2; }));
  EXPECT_EQ(state.m_normalDataCache[kA].receivedTicks.value(10036), 1u);  // the same day

  CStocksPKDlg dialog;
  dialog.show();
  ASSERT_TRUE(centre.Control().SetMarketDate(20251117));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return noted.counts[BROADCAST_QUOTE_LOGON] == 3; }));
  EXPECT_TRUE(state.m_normalDataCache[kA].receivedTicks.isEmpty());
  const std::vector<QJsonObject> pushes = centre.Requests(105);
  ASSERT_EQ(pushes.size(), 3u);
  EXPECT_EQ(pushes[1]["subCommand"].toInt(), 2);
  EXPECT_EQ(pushes[2]["subCommand"].toInt(), 0);
  EXPECT_TRUE(pktest::BusLog().contains("[CStockPKDataManager][onStkableLogon] connect agin, nDate:20251117"));
}

TEST(PkQuotes, ConfigurationUserAndDialogBroadcasts) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  CPkManagerState state(manager);

  // 214 with a value other than 0 is someone else's.
  ASSERT_TRUE(centre.Control().SetSysIntValue(L"StockPKHttpSameRequestFilterTime", 50));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return manager.sameRequestFilterTime() == 50; }));
  EXPECT_TRUE(pktest::BusLog().contains("[CStockPKDataManager][recvBroadcast][1] msg:SCMD_CONFIG_MGR_SYS_CHANGED"));
  state.m_nSameReqFilterTime = 7;
  EXPECT_FALSE(manager.recvBroadcast(SCMD_CONFIG_MGR_SYS_CHANGED, BROADCAST_DATA(new IBroadcastLParam(1))));
  EXPECT_EQ(manager.sameRequestFilterTime(), 7);
  EXPECT_TRUE(manager.recvBroadcast(SCMD_CONFIG_MGR_SYS_CHANGED, BROADCAST_DATA()));
  EXPECT_EQ(manager.sameRequestFilterTime(), 50);
  EXPECT_TRUE(pktest::BusLog().contains("[CStockPKDataManager][recvBroadcast][0] msg:SCMD_CONFIG_MGR_SYS_CHANGED"));

  // A new user: the lists are read again and signalled.
  QSignalSpy formulaList(&manager, &CStockPKDataManager::refreshFormulaList);
  ASSERT_TRUE(centre.Control().SetLogonUid("user1"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return formulaList.count() == 1; }));
  EXPECT_TRUE(pktest::BusLog().contains(
      QRegularExpression("\\[CStockPKDataManager\\]\\[onUserChanged\\] bSuc:[01], bShowDlg:0")));

  // The dialog hidden: the caches go, unless another one still shows.
  state.m_normalDataCache[kA];
  state.m_financeDataCache[kA][kQ3];
  state.m_quoteDataCache[kA];
  CStocksPKDlg dialog;
  dialog.show();
  EXPECT_FALSE(manager.recvBroadcast(BROADCAST_PK_DIALOG_SHOWN, BROADCAST_DATA(new IBroadcastLParam(0))));
  EXPECT_EQ(state.m_normalDataCache.size() + state.m_financeDataCache.size() + state.m_quoteDataCache.size(), 3u);
  dialog.hide();
  EXPECT_TRUE(manager.recvBroadcast(BROADCAST_PK_DIALOG_SHOWN, BROADCAST_DATA(new IBroadcastLParam(0))));
  EXPECT_TRUE(state.m_normalDataCache.empty() && state.m_financeDataCache.empty() && state.m_quoteDataCache.empty());
}

}  // namespace

#include "PkQuotesTest.moc"
