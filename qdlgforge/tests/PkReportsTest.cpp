// The PK data manager's report requests and answers through DataHub's centre against a
// testbed-server the test starts (faults as the server's script bodies): the URLs and keys,
// which stocks and items are due, the same-URL filter, the push around the stock list, and
// how answers of every shape reach (or leave untouched) the records.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cfloat>

#include "PkAnswerObject.h"
#include "PkDataTestSupport.h"
#include "qdlgforge/pkdata/PkReportColumns.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

using pktest::AnswerObject;
using pktest::Stock;

// kA and kB are market-1 codes, which the filters below spell ".SH". kC is a market-0 code,
// spelled ".SZ". The manager accepts all three as A shares for comparison.
const STOCK_DEFINE kA = Stock("600000", 1);
const STOCK_DEFINE kB = Stock("600036", 1);
const STOCK_DEFINE kC = Stock("000001", 0);
// The period passed to setCurrentStockPK. It ends each finance key after a "#" and reaches the
// server as REPORT_DATE_NAME.
const QString kQ3 = QStringLiteral("2025三季报");

// QString::count counts non-overlapping occurrences, so the log checks below compare totals of log
// lines rather than mere presence.
int Count(const QString& text, const QString& part) { return text.count(part); }
// Each answer the manager handles logs one "[onReceiveHttpData] strUrl=" line, whether it merges
// or fails. The tests wait on this total because failing answers emit no signal.
int Answers() { return Count(pktest::BusLog(), "[onReceiveHttpData] strUrl="); }
// Pumps events until the running total of logged answers reaches count. It returns false if
// PumpUntil gives up first. Totals never reset within a test, so callers pass a cumulative number.
bool WaitForAnswers(int count) {
  return testsupport::PumpUntil([&] { return Answers() >= count; });
}

// One stock with nothing cached yields two report requests, one for the normal columns and one for
// the finance columns. Adding two new stocks later yields two more.
TEST(PkReports, RequestsNameTheStocksColumnsAndPeriodAndTheAnswersFillTheRecords) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  QSignalSpy normal(&manager, &CStockPKDataManager::refreshStockPKNormalData);
  QSignalSpy finance(&manager, &CStockPKDataManager::refreshStockPKFinanceData);
  const QString base = QString::fromStdString(centre.Server().Url("/securities/api/data/v1/get?reportName="));

  manager.setCurrentStockPK({kA}, kQ3, true);
  // Requests returns every request recorded so far, not just the latest ones. Sizes are therefore
  // running totals: 2 here, 4 after the second setCurrentStockPK.
  std::vector<QJsonObject> sent = centre.Requests(31);
  ASSERT_EQ(sent.size(), 2u);
  // Columns by ascending id (10015, 10036, 10037); the finance tail in lower-case hex.
  EXPECT_EQ(sent[0]["url"].toString(),
            base +
                "RPT_CUSTOM_PC_STOCKPK&columns=SECUCODE,POPULARITY_RANK,PEG_PK,DIVIDEND_NEW"
                "&filter=(SECUCODE%3d%22600000.SH%22)&pageNumber=&pageSize=&sortColumns=&sortTypes="
                "&source=SECURITIES&client=QZ");
  // The key is the report kind, "#", then the filter's condition unencoded. Later tests show that
  // an answer's rows are read only for the codes this key names.
  EXPECT_EQ(sent[0]["key"].toString(), "stock_pk_normal#=\"600000.SH\"");
  EXPECT_EQ(
      sent[1]["url"].toString(),
      base +
          "RPT_F10_FINANCE_MAINFINADATA&columns=SECUCODE,EPSJB,TOTALOPERATEREVE,PARENTNETPROFIT,ROEJQ"
          "&quoteColumns=&filter=(SECUCODE%3d%22600000.SH%22)(REPORT_DATE_NAME=%222025%e4%b8%89%e5%ad%a3%e6%8a%a5%22)"
          "&pageNumber=&pageSize=&sortTypes=-1&sortColumns=REPORT_DATE&source=SECURITIES&client=QZ");
  // The finance key adds "#" and the period, so answers for different periods are kept in separate
  // entries.
  EXPECT_EQ(sent[1]["key"].toString(), "stock_pk_finance#=\"600000.SH\"#" + kQ3);
  // The log shows the URL with "*" for "%", as an argument.
  EXPECT_TRUE(pktest::BusLog().contains("request strUrl=") &&
              pktest::BusLog().contains("filter=(SECUCODE*3d*22600000.SH*22)"));

  // Both signals fire once the test server's answers have travelled back through the centre and
  // been parsed.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return normal.count() == 1 && finance.count() == 1; }));
  // The signal's argument lists the stocks whose records the answer filled.
  EXPECT_EQ(normal[0][0].value<QVector<STOCK_DEFINE>>(), QVector<STOCK_DEFINE>{kA});
  STOCK_PK_NORMAL_DATA record;
  ASSERT_TRUE(manager.getStockNormalData(kA, record));
  EXPECT_EQ(manager.formatNormalValue(10036, record, nullptr), "0.26");
  EXPECT_EQ(manager.formatNormalValue(10015, record, nullptr), "295");
  // receivedTicks is keyed by item id and gains an entry only for the columns the answer carried:
  // here the three asked for (10015 POPULARITY_RANK, 10036 PEG_PK, 10037 DIVIDEND_NEW).
  EXPECT_EQ(record.receivedTicks.keys(), (QList<int>{10015, 10036, 10037}));
  // DBL_MAX is the "never received" value of a number field. ISSUE_PRICE is item 10007, which was
  // not among the requested columns.
  EXPECT_EQ(record.issuePrice, DBL_MAX);  // not asked for
  STOCK_PK_FINANCE_DATA report;
  ASSERT_TRUE(manager.getStockFinanceData(kA, kQ3, report));
  EXPECT_EQ(manager.formatFinanceValue(10070, report, nullptr), "1.3079");

  // Two new stocks: the " in (...)" form, as the server decodes it; the answered stock stays out.
  manager.setCurrentStockPK({kA, kB, kC}, kQ3, true);
  sent = centre.Requests(31);
  // Only kB and kC are new, so one normal and one finance request cover both. kA's items are still
  // fresh and are not asked again.
  ASSERT_EQ(sent.size(), 4u);
  // With two or more codes the filter switches from "=" to " in (...)" with comma-joined quoted
  // codes, percent-encoded like the first request.
  EXPECT_TRUE(sent[2]["url"].toString().contains("&filter=(SECUCODE%20in%20(%22600036.SH%22%2c%22000001.SZ%22))&"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return normal.count() == 2 && finance.count() == 2; }));
  // ServerQueries are the decoded query strings as the test server received them, in arrival
  // order. Index 2 is the normal request and index 3 the finance one.
  const std::vector<std::string> queries = centre.ServerQueries();
  ASSERT_EQ(queries.size(), 4u);
  EXPECT_NE(queries[2].find("filter=(SECUCODE in (\"600036.SH\",\"000001.SZ\"))"), std::string::npos) << queries[2];
  EXPECT_NE(queries[3].find("(REPORT_DATE_NAME=\"2025三季报\")"), std::string::npos) << queries[3];
  // Sorted before comparing so that the order in which the answer lists its stocks does not
  // matter. The expected vector is written in the sorted order.
  QVector<STOCK_DEFINE> answered = normal[1][0].value<QVector<STOCK_DEFINE>>();
  std::sort(answered.begin(), answered.end());
  EXPECT_EQ(answered, (QVector<STOCK_DEFINE>{kC, kB}));
}

// getSupportPKStock keeps A shares in the given order, drops repeats, and stops at six.
TEST(PkReports, TheComparisonTakesSixAShares) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  const QVector<STOCK_DEFINE> given = {kA,
                                       Stock("510300", 1),  // a fund
                                       Stock("02618", 5),   // Hong Kong
                                       kA,
                                       Stock("830799", 0),  // Beijing
                                       kB,
                                       kC,
                                       Stock("000858", 0),
                                       Stock("002415", 0),
                                       Stock("000333", 0)};
  QVector<STOCK_DEFINE> accepted;
  // Of the ten given, the fund (510300), the Hong Kong stock (02618) and the second kA are
  // dropped, while 830799 is kept. 002415 fills the sixth place, so 000333 is logged as over the
  // maximum. The call returns true because something was accepted.
  EXPECT_TRUE(manager.getSupportPKStock(given, accepted));
  EXPECT_EQ(accepted, (QVector<STOCK_DEFINE>{kA, Stock("830799", 0), kB, kC, Stock("000858", 0), Stock("002415", 0)}));
  EXPECT_TRUE(pktest::BusLog().contains(
      "[CStockPKDataManager][getSupportPKStock] request stock count out of max num, stock:000333, market:0"));
  // With no A share the call returns false and also empties accepted, which held six stocks from
  // the call above.
  EXPECT_FALSE(manager.getSupportPKStock({Stock("510300", 1)}, accepted));
  EXPECT_TRUE(accepted.isEmpty());
  // The filter builder applies the same rule: the fund is skipped, and the single remaining code
  // takes the "=" form with the ".BJ" suffix.
  EXPECT_EQ(CStockPKDataManager::buildSecuCodeFilter({Stock("830799", 0), Stock("510300", 1)}), "=\"830799.BJ\"");

  // No A share: nothing requested, both signals all the same.
  QSignalSpy all(&manager, &CStockPKDataManager::refreshStockAllData);
  QSignalSpy list(&manager, &CStockPKDataManager::currentStockPKListChanged);
  // With nothing accepted, the current list becomes empty, no report request goes out, and each of
  // the two spied signals still fires once.
  manager.setCurrentStockPK({Stock("510300", 1)}, kQ3, true);
  EXPECT_TRUE(manager.currentStocks().isEmpty());
  EXPECT_TRUE(centre.Requests(31).empty());
  EXPECT_EQ(all.count(), 1);
  EXPECT_EQ(list.count(), 1);
}

TEST(PkReports, SameUrlsWithinTheFilterTimeAndFreshItemsAreNotAskedAgain) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  // The 500 ms delay keeps the first answers outstanding during the second call. Only the same-URL
  // filter, not fresh data, can then hold that call back.
  centre.Server().SetScript(R"({"rules":[{"path":"/securities/api/data/v1/get","delay_ms":500}]})");
  CStockPKDataManager manager;
  manager.setCurrentStockPK({kA}, kQ3, true);
  manager.setCurrentStockPK({kA}, kQ3, true);  // within 200 ms, the answers still out
  // Still two requests in total: the repeated call sent nothing.
  EXPECT_EQ(centre.Requests(31).size(), 2u);
  EXPECT_EQ(Count(pktest::BusLog(), ", filter time="), 2);
  // Both delayed answers must arrive before the next step, so that every item counts as fresh
  // there.
  ASSERT_TRUE(WaitForAnswers(2));

  // Every item fresh: no filter, no URL, no log.
  manager.setCurrentStockPK({kA}, kQ3, true);
  EXPECT_EQ(centre.Requests(31).size(), 2u);
  // The ", filter time=" total stays at 2: items found fresh never reach the filter check.
  EXPECT_EQ(Count(pktest::BusLog(), ", filter time="), 2);

  // Validity 0 (read again on the configuration broadcast): everything again.
  ASSERT_TRUE(centre.Control().SetSysIntValue(L"StockPKValidDurationOfCacheData", 0));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return manager.validDurationOfCacheData() == 0; }));
  // With validity 0 every item is stale, so both requests are sent again, bringing the total to 4.
  manager.setCurrentStockPK({kA}, kQ3, true);
  EXPECT_EQ(centre.Requests(31).size(), 4u);
  ASSERT_TRUE(WaitForAnswers(4));

  // 100000 minutes: 6e9 ms does not overflow into "stale".
  ASSERT_TRUE(centre.Control().SetSysIntValue(L"StockPKValidDurationOfCacheData", 100000));
  // As milliseconds, 100000 minutes is 100000 × 60000 = 6,000,000,000, beyond a 32-bit int's
  // 2,147,483,647.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return manager.validDurationOfCacheData() == 100000; }));
  manager.setCurrentStockPK({kA}, kQ3, true);
  // No new request: the answers from two steps above are well inside a validity this long.
  EXPECT_EQ(centre.Requests(31).size(), 4u);

  // A stock whose finance entry holds another period only: all its finance items for this one.
  manager.setCurrentStockPK({kA}, "2024年报", true);
  const std::vector<QJsonObject> sent = centre.Requests(31);
  // One new request only. The normal items are still fresh, and the finance entry lacks the new
  // period, so a finance request goes out and its key ends with that period.
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_TRUE(sent[4]["key"].toString().endsWith("#2024年报"));
}

TEST(PkReports, TheOrderOfTheStocksKeepsThePushAndRemovingTheLastColumnSignalsTheListOnly) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  // The first comparison subscribes both stocks in a single push message with subCommand 0.
  // Nothing was subscribed before, so no subCommand 2 precedes it.
  manager.setCurrentStockPK({kA, kB}, kQ3, true);
  std::vector<QJsonObject> pushes = centre.Requests(105);
  ASSERT_EQ(pushes.size(), 1u);  // nothing subscribed before: no cancel
  EXPECT_EQ(pushes[0]["subCommand"].toInt(), 0);
  EXPECT_EQ(pushes[0]["stocks"].toArray().size(), 2);

  QSignalSpy all(&manager, &CStockPKDataManager::refreshStockAllData);
  QSignalSpy list(&manager, &CStockPKDataManager::currentStockPKListChanged);
  // The same two stocks in a new order send no push message, yet both signals fire once and
  // currentStocks keeps the new order.
  manager.setCurrentStockPK({kB, kA}, kQ3, true);
  EXPECT_EQ(centre.Requests(105).size(), 1u);
  EXPECT_EQ(all.count(), 1);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(manager.currentStocks(), (QVector<STOCK_DEFINE>{kB, kA}));

  manager.removeStockPK(kC);  // not compared: nothing
  EXPECT_EQ(list.count(), 1);
  // Removing a compared stock leaves refreshStockAllData silent but changes the list. The push is
  // redone as subCommand 2 followed by subCommand 0 with the one remaining stock.
  manager.removeStockPK(kA);
  EXPECT_EQ(all.count(), 1);  // no column moved
  EXPECT_EQ(list.count(), 2);
  pushes = centre.Requests(105);
  ASSERT_EQ(pushes.size(), 3u);
  EXPECT_EQ(pushes[1]["subCommand"].toInt(), 2);
  EXPECT_EQ(pushes[2]["subCommand"].toInt(), 0);
  EXPECT_EQ(pushes[2]["stocks"].toArray().size(), 1);
  // Removing the last stock empties both the compared list and the subscribed set.
  manager.removeStockPK(kB);
  EXPECT_TRUE(manager.currentStocks().isEmpty());
  EXPECT_TRUE(manager.subscribedStocks().isEmpty());
}

TEST(PkReports, AddingTheFirstQuoteItemSubscribesThePush) {
  TESTSUPPORT_IN_PROGRAM_COPY(
      pktest::Installation("<StockPkFormulaList><FormulaGlobalOption highLightSel=\"0\"/><FormulaType name=\"g\">"
                           "<FormulaItem id=\"10001\" reqType=\"NEWEST_PRICE\" itemReqType=\"0\" visible=\"0\"/>"
                           "<FormulaItem id=\"10036\" reqType=\"PEG_PK\" itemReqType=\"1\" visible=\"1\"/>"
                           "</FormulaType></StockPkFormulaList>"));
  pktest::CPkCentre centre;
  CStockPKDataManager manager;
  manager.setCurrentStockPK({kA}, kQ3, true);
  // Subscription is tied to a shown quote item, so none is made while 10001 is hidden.
  EXPECT_TRUE(centre.Requests(105).empty());  // no quote item shown
  EXPECT_EQ(centre.Requests(31).size(), 1u);  // no finance item either
  // Selecting 10001 makes a quote item shown, which subscribes the current stock: one push message
  // with subCommand 0.
  EXPECT_TRUE(manager.applySelectedFormulaItems({10036, 10001}));
  const std::vector<QJsonObject> pushes = centre.Requests(105);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0]["subCommand"].toInt(), 0);
  EXPECT_EQ(manager.subscribedStocks(), QVector<STOCK_DEFINE>{kA});
}

// Every case is served once, in list order, to the normal report. Each case either merges into
// kA's record and signals, or leaves peg and receivedTicks as they were and logs its reason.
TEST(PkReports, AnswersOfEveryShapeMergeByColumnOrLeaveTheRecordsAsTheyWere) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  // name labels failures; status is the HTTP status the server returns with body; merged says
  // whether the answer should reach the record and signal.
  struct Case {
    const char* name;
    const char* body;
    int status;
    const char* log;  // expected in the log
    bool merged;
  };
  // clang-format off
  const Case cases[] = {
      {"a first row", R"({"code":0,"result":{"data":[{"SECUCODE":"600000.SH","PEG_PK":1.5,"ISSUE_PRICE":12.5}]}})", 200, "", true},
      {"no data (9201)", R"({"code":9201,"result":{"data":[{"SECUCODE":"600000.SH","PEG_PK":5}]}})", 200, "parse nCode = 9201", false},
      {"no code", R"({"result":{"data":[{"SECUCODE":"600000.SH","PEG_PK":5}]}})", 200, "parse nCode = -1", false},
      {"not JSON", "not json", 200, "parse is error", false},
      {"status 500 refusal", R"({"code":9501,"message":"refused"})", 500, "parse nCode = 9501", false},
      {"an array", "[1]", 200, "parse jsonDocument.isObject", false},
      {"no result", R"({"code":0,"result":"x"})", 200, "result is error", false},
      {"data not an array", R"({"code":0,"result":{"data":{}}})", 200, "data array is error", false},
      {"empty data", R"({"code":0,"result":{"data":[]}})", 200, "data array is zero", false},
  };
  // clang-format on
  std::string rules;
  for (const Case& c : cases) {
    // "times" 1 lets each rule answer once, and "query" limits it to the normal report. Successive
    // normal requests therefore meet the cases in order.
    QJsonObject rule{{"path", "/securities/api/data/v1/get"},
                     {"query", "RPT_CUSTOM_PC_STOCKPK"},
                     {"times", 1},
                     {"status", c.status},
                     {"body", c.body}};
    // Rules are joined with commas. The first one has none, so the last rule below starts with
    // one.
    rules += (rules.empty() ? "" : ",") + QJsonDocument(rule).toJson(QJsonDocument::Compact).toStdString();
  }
  // The last rule: a NUL ends the text; PEG_PK null; no ISSUE_PRICE; rows to skip.
  rules +=
      R"(,{"path":"/securities/api/data/v1/get","query":"RPT_CUSTOM_PC_STOCKPK","times":1,"status":200,"body":)"
      R"("{\"code\":0,\"result\":{\"data\":[{\"SECUCODE\":\"000001.sz\",\"PEG_PK\":1},{\"SECUCODE\":\"000002\"},{},)"
      R"({\"SECUCODE\":\"600000.SH\",\"PEG_PK\":null,\"LISTING_DATE\":\"2001-02-03 10:00:00\"}]}}\u0000{broken"})";
  // The NUL inside the final body is written as a JSON escape. The manager's reading stops there,
  // and the "{broken" after it is never parsed.
  ASSERT_TRUE(centre.Server().SetScript("{\"rules\":[" + rules + "]}"));

  CStockPKDataManager manager;
  CPkManagerState state(manager);
  // The test sets state directly rather than calling setCurrentStockPK, so no request goes out
  // until the loop asks.
  state.m_vecCurStock = {kA};
  // With the filter time 0, a request for the same URL as the previous one is not held back.
  state.m_nSameReqFilterTime = 0;
  state.m_nValidDurationOfCacheData = 0;  // every item every time
  QSignalSpy normal(&manager, &CStockPKDataManager::refreshStockPKNormalData);
  STOCK_PK_NORMAL_DATA before;
  int answers = 0;
  for (const Case& c : cases) {
    // The return value is ignored: before the first case kA has no record, and before stays
    // default. That case merges, so its before is never compared.
    manager.getStockNormalData(kA, before);
    const int signalled = normal.count();
    ASSERT_TRUE(manager.requestStockPKNormalData({kA})) << c.name;
    // answers rises by one per case because WaitForAnswers takes the cumulative count.
    ASSERT_TRUE(WaitForAnswers(++answers)) << c.name;
    STOCK_PK_NORMAL_DATA after;
    ASSERT_TRUE(manager.getStockNormalData(kA, after)) << c.name;
    EXPECT_EQ(normal.count(), signalled + (c.merged ? 1 : 0)) << c.name;
    EXPECT_TRUE(pktest::BusLog().contains(c.log)) << c.name;
    if (!c.merged) {
      EXPECT_EQ(after.peg, before.peg) << c.name;
      EXPECT_EQ(after.receivedTicks, before.receivedTicks) << c.name;
    }
  }
  // ISSUE_PRICE 12.5 came from the first case, and no failing case touched it.
  manager.getStockNormalData(kA, before);
  EXPECT_EQ(before.issuePrice, 12.5);
  // This request meets the last rule. Rows "000001.sz" (lower case), "000002" (no suffix) and {}
  // are skipped, and kA's row has PEG_PK null and LISTING_DATE with a time.
  ASSERT_TRUE(manager.requestStockPKNormalData({kA}));
  ASSERT_TRUE(WaitForAnswers(++answers));
  STOCK_PK_NORMAL_DATA after;
  ASSERT_TRUE(manager.getStockNormalData(kA, after));
  EXPECT_EQ(after.peg, DBL_MAX);  // null: no value, but received
  // ">=" because a restamp within the clock's resolution can equal the old tick. The null value
  // still counts as received.
  EXPECT_GE(after.receivedTicks.value(10036), before.receivedTicks.value(10036));
  EXPECT_EQ(manager.formatNormalValue(10036, after, nullptr), "--");
  EXPECT_EQ(after.issuePrice, 12.5);  // not in the row: value and stamp stay
  EXPECT_EQ(after.receivedTicks.value(10007), before.receivedTicks.value(10007));
  // Only the date before the space is kept: "2001-02-03 10:00:00" becomes "2001-02-03".
  EXPECT_EQ(after.listingDate, "2001-02-03");
  EXPECT_EQ(state.m_normalDataCache.size(), 1u);  // ".sz" and no suffix were skipped
  EXPECT_EQ(normal.last()[0].value<QVector<STOCK_DEFINE>>(), QVector<STOCK_DEFINE>{kA});
}

TEST(PkReports, AFinanceAnswerFillsThePeriodItWasAskedFor) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  pktest::CPkCentre centre;
  // Only requests whose query holds "2024年报" are delayed, so the second period's answer arrives
  // first.
  centre.Server().SetScript(R"({"rules":[{"path":"/securities/api/data/v1/get","query":"2024年报","delay_ms":500}]})");
  CStockPKDataManager manager;
  manager.setCurrentStockPK({kA}, "2024年报", true);
  manager.setCurrentStockPK({kA}, kQ3, true);  // switched before the answer
  // The finance cache maps each stock to its periods. Two entries for kA show that both answers
  // landed. The state wrapper is built anew at each poll.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return CPkManagerState(manager).m_financeDataCache[kA].size() == 2; }));
  STOCK_PK_FINANCE_DATA year, quarter;
  ASSERT_TRUE(manager.getStockFinanceData(kA, "2024年报", year));
  ASSERT_TRUE(manager.getStockFinanceData(kA, kQ3, quarter));
  // The year's record has a value and differs from the quarter's. The late answer therefore went
  // to the period its key named, not to the current one.
  EXPECT_NE(year.epsjb, DBL_MAX);
  EXPECT_NE(year.epsjb, quarter.epsjb);
}

// Rows of one answer: SECUCODE and the given columns.
QByteArray Answer(const QVector<QJsonObject>& rows) {
  // Rows go into result.data under code 0, the envelope the parse accepts.
  QJsonArray data;
  for (const QJsonObject& row : rows) data.append(row);
  return QJsonDocument(QJsonObject{{"code", 0}, {"result", QJsonObject{{"data", data}}}}).toJson();
}

TEST(PkReports, EightyOneCachedStocksLoseTheThirtyOldestThatAreNotCompared) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  CStockPKDataManager manager;
  CPkManagerState state(manager);
  // Laid out directly: an answer itself leaves no more than 80 behind.
  for (int code = 600100; code < 600181; ++code) {
    const STOCK_DEFINE stock = Stock(std::to_string(code).c_str(), 1);
    state.m_normalDataCache[stock] = STOCK_PK_NORMAL_DATA();
    state.m_normalCacheOrder.push_back(stock);
  }
  // Two of the oldest are compared, to show that eviction passes over them.
  state.m_vecCurStock = {Stock("600100", 1), Stock("600105", 1)};

  QVector<STOCK_DEFINE> answered;
  // The new row makes 82 entries, over 80, so 30 are dropped. These are the oldest uncompared
  // ones: 600101–600104 and 600106–600131. Left are 49 codes from 600132 on, the two compared ones
  // and 600999, 52 in all.
  ASSERT_TRUE(manager.parseStockPKNormalData(Answer({{{"SECUCODE", "600999.SH"}}}), answered));
  EXPECT_EQ(state.m_normalDataCache.size(), 52u);
  for (int code = 600100; code < 600181; ++code) {
    const bool kept = code == 600100 || code == 600105 || code >= 600132;
    EXPECT_EQ(state.m_normalDataCache.count(Stock(std::to_string(code).c_str(), 1)), kept ? 1u : 0u) << code;
  }
}

// A request's key over the security codes, as the requests make it.
QString NormalKey(const QStringList& codes) {
  // One code gives the "=" form and more give " in (...)", matching the keys the requests carried
  // in the first test.
  const QString quoted = "\"" + codes.join("\",\"") + "\"";
  return QString("stock_pk_normal#") + (codes.size() == 1 ? "=" + quoted : " in (" + quoted + ")");
}

// Only the rows of the security codes the request named (by its key) are read, each before any
// work on the others, and no more than 100 rows of one answer; the cache is bounded after the
// rows as before them.
TEST(PkReports, AnAnswerReadsOnlyTheRowsOfTheStocksAskedAndAtMostAHundred) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  CStockPKDataManager manager;
  CPkManagerState state(manager);
  state.m_vecCurStock = {kA, kB};
  QSignalSpy normal(&manager, &CStockPKDataManager::refreshStockPKNormalData);
  QSignalSpy finance(&manager, &CStockPKDataManager::refreshStockPKFinanceData);

  // Others around the two asked for, and one asked for in another spelling.
  QVector<QJsonObject> rows;
  // 1000 rows of codes not asked for, 700000.SZ–700999.SZ, with kA's row placed after the
  // eleventh. The rows not asked for do not use up the 100-row allowance, since kB's row at the
  // very end is still read.
  for (int i = 0; i < 1000; ++i) {
    rows.append({{"SECUCODE", QString("%1.SZ").arg(700000 + i)}, {"PEG_PK", 9}});
    if (i == 10) rows.append({{"SECUCODE", "600000.SH"}, {"PEG_PK", 1.5}});
  }
  // The lower-case spelling does not match the key's code, so it counts as a row not asked for
  // (1000 + 1 = 1001 in the log) and kA keeps 1.5.
  rows.append({{"SECUCODE", "600000.sh"}, {"PEG_PK", 7}});
  rows.append({{"SECUCODE", "600036.SH"}, {"PEG_PK", 2.5}});
  const QString key = NormalKey({"600000.SH", "600036.SH"});
  manager.onReceiveHttpData(AnswerObject(Answer(rows), key));
  EXPECT_EQ(state.m_normalDataCache.size(), 2u);
  STOCK_PK_NORMAL_DATA a;
  ASSERT_TRUE(manager.getStockNormalData(kA, a));
  EXPECT_EQ(a.peg, 1.5);
  ASSERT_EQ(normal.count(), 1);
  // The signal names the stocks in the key's order.
  EXPECT_EQ(normal.last()[0].value<QVector<STOCK_DEFINE>>(), (QVector<STOCK_DEFINE>{kA, kB}));
  EXPECT_TRUE(pktest::BusLog().contains("rows of stocks not asked for: 1001, rows beyond the first 100 not read: 0"));

  // A finance key names its period after the filter.
  manager.onReceiveHttpData(AnswerObject(Answer(rows), QString(key).replace("normal", "finance") + "#" + kQ3));
  EXPECT_EQ(state.m_financeDataCache.size(), 2u);
  EXPECT_EQ(finance.count(), 1);

  // 150 rows of one stock asked for: the first 100 are read.
  rows.clear();
  // PEG_PK runs 0..149 on one stock. Later rows overwrite earlier ones until the hundredth (value
  // 99), and the remaining 50 are logged as not read.
  for (int i = 0; i < 150; ++i) rows.append({{"SECUCODE", "600036.SH"}, {"PEG_PK", i}});
  manager.onReceiveHttpData(AnswerObject(Answer(rows), NormalKey({"600036.SH"})));
  STOCK_PK_NORMAL_DATA b;
  ASSERT_TRUE(manager.getStockNormalData(kB, b));
  EXPECT_EQ(b.peg, 99);
  EXPECT_TRUE(pktest::BusLog().contains("rows beyond the first 100 not read: 50"));

  // A hundred new stocks asked for in one answer: the cache is over 80 after the rows and loses
  // 30 at once, never a compared one.
  rows.clear();
  QStringList hundred;
  for (int i = 0; i < 100; ++i) {
    hundred << QString("%1.SZ").arg(700000 + i);
    rows.append({{"SECUCODE", hundred.last()}, {"PEG_PK", 1}});
  }
  // kA, kB and 100 new stocks make 102, over 80. The 30 oldest uncompared entries are dropped,
  // leaving 72, and kA and kB stay although they are the oldest.
  manager.onReceiveHttpData(AnswerObject(Answer(rows), NormalKey(hundred)));
  EXPECT_EQ(state.m_normalDataCache.size(), 72u);
  EXPECT_EQ(state.m_normalDataCache.count(kA), 1u);
  EXPECT_EQ(state.m_normalDataCache.count(kB), 1u);
}

// The envelope reads as before whatever its members' order or repetition; a member given twice
// counts as its last.
TEST(PkReports, TheEnvelopeIsJudgedByItsLastMembersAndDeepNestingIsNoAnswer) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  CStockPKDataManager manager;
  CPkManagerState state(manager);
  // 2000 nested arrays inside a row value. The case below expects the whole answer to be rejected.
  const std::string deep = std::string(2000, '[') + std::string(2000, ']');
  struct Case {
    const char* name;
    std::string body;
    bool ok;
    // The cache persists across cases, so this is a running total. kA comes from the first case,
    // kB from the fractional code, and no other case adds one.
    size_t cached;  // stocks cached afterwards
  };
  const Case cases[] = {
      {"data before code", R"({"result":{"data":[{"SECUCODE":"600000.SH","PEG_PK":1}]},"code":0})", true, 1},
      {"a later result", R"({"code":0,"result":{"data":[{"SECUCODE":"600036.SH"}]},"result":5})", false, 1},
      {"a later data", R"({"code":0,"result":{"data":[{"SECUCODE":"600036.SH"}],"data":[]}})", false, 1},
      {"code as a text", R"({"code":"0","result":{"data":[{"SECUCODE":"600036.SH"}]}})", false, 1},
      {"a fraction of a code", R"({"code":0.5,"result":{"data":[{"SECUCODE":"600036.SH"}]}})", true, 2},
      {"rows of other shapes",
       R"({"code":0,"result":{"data":[1,[],{},{"SECUCODE":5},{"x":{"SECUCODE":"000001.SZ"}}]}})", true, 2},
      {"nested 2000 deep", R"({"code":0,"result":{"data":[{"SECUCODE":"000001.SZ","x":)" + deep + "}]}}", false, 2},
      {"cut short", R"({"code":0,"result":{"data":[{"SECUCODE":"000001.SZ"})", false, 2},
      {"a second document", R"({"code":0,"result":{"data":[{"SECUCODE":"000001.SZ"}]}} {})", false, 2},
  };
  // A failing case leaves the cache size unchanged. "rows of other shapes" succeeds yet adds
  // nothing, since no row is an object with a text SECUCODE at its top level.
  for (const Case& c : cases) {
    QVector<STOCK_DEFINE> answered;
    EXPECT_EQ(manager.parseStockPKNormalData(QByteArray::fromStdString(c.body), answered), c.ok) << c.name;
    EXPECT_EQ(state.m_normalDataCache.size(), c.cached) << c.name;
  }
}

TEST(PkReports, EveryColumnReachesTheFieldOfItsItem) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation(pktest::ShippedList(true)));
  CStockPKDataManager manager;
  // Column, item id, kind: 'd' number, 'i' integer, 't' text.
  struct Column {
    const char* name;
    int id;
    char kind;
  };
  // clang-format off
  const Column normalColumns[] = {
      {"FIN_BALANCE_PK", 10042, 'd'}, {"LOAN_BALANCE_PK", 10043, 'd'}, {"PLEDGE_RATIO", 10045, 'd'},
      {"GOODWILL_SCALE", 10046, 'd'}, {"ALLCORP_RATIO", 10058, 'd'}, {"AVG_FREE_SHARES_PK", 10057, 'd'},
      {"TOP1_HOLDER_RATIO_PK", 10059, 'd'}, {"TOP10_HOLDER_RATIO_PK", 10061, 'd'}, {"PEG_PK", 10036, 'd'},
      {"ISSUE_PRICE", 10007, 'd'}, {"GOODWILL_NETASSETS_RATIO", 10047, 'd'}, {"NETCASH_OPERATE_TTM", 10034, 'd'},
      {"DIVIDEND_NEW", 10037, 'd'}, {"TOP10_HOLDER_RATIO", 10060, 'd'}, {"BILLBOARD_TIMES_3M_PK", 10044, 'i'},
      {"HOLDER_NEWEST", 10056, 'i'}, {"BOARD_COUNT_PK", 10016, 'i'}, {"MONTHS_NOTICE_PK", 10017, 'i'},
      {"DAYS_NEWS_PK", 10018, 'i'}, {"POPULARITY_RANK", 10015, 'i'}, {"A_STOCK_PK", 10052, 'i'},
      {"B_STOCK_PK", 10053, 'i'}, {"H_STOCK_PK", 10054, 'i'}, {"FREE_SHARE_RK", 10055, 'i'},
      {"TOTAL_PATENT_NUM", 10019, 'i'}, {"INVENT_NUM", 10020, 'i'}, {"UTILITY_NUM", 10021, 'i'},
      {"DESIGN_NUM", 10022, 'i'}, {"ORG_FORM_PK", 10062, 't'}, {"INDUSTRY_CFT_PK", 0, 't'},
      {"LISTING_DATE", 10006, 't'}};
  const Column financeColumns[] = {
      {"EPSJB", 10070, 'd'}, {"BPS", 10073, 'd'}, {"TOTALOPERATEREVE", 10080, 'd'}, {"PARENTNETPROFIT", 10083, 'd'},
      {"KCFJCXSYJLR", 10084, 'd'}, {"PARENTNETPROFITTZ", 10121, 'd'}, {"KCFJCXSYJLRTZ", 10122, 'd'},
      {"ROEJQ", 10110, 'd'}, {"ZZCJLL", 10111, 'd'}, {"XSJLL", 10114, 'd'}, {"XSMLL", 10113, 'd'}, {"LD", 10140, 'd'},
      {"SD", 10141, 'd'}, {"XJLLB", 10142, 'd'}, {"ZCFZL", 10130, 'd'}, {"QYCS", 10131, 'd'}, {"CQBL", 10132, 'd'},
      {"ZZCZZTS", 10150, 'd'}, {"CHZZTS", 10151, 'd'}, {"YSZKZZTS", 10152, 'd'}, {"TOAZZL", 10153, 'd'},
      {"CHZZL", 10154, 'd'}, {"YSZKZZL", 10155, 'd'}, {"TOTAL_EQUITY_PK", 10089, 'd'}, {"TOTAL_ASSETS_PK", 10088, 'd'},
      {"OPERATE_INCOME_PK", 10081, 'd'}, {"OPERATE_PROFIT_PK", 10082, 'd'}, {"NETCASH_OPERATE_PK", 10085, 'd'},
      {"NETCASH_INVEST_PK", 10086, 'd'}, {"NETCASH_FINANCE_PK", 10087, 'd'}, {"SALE_ER_PK", 10115, 'd'},
      {"RE_RATIO_PK", 10100, 'd'}, {"OI_YOYRATIO_PK", 10120, 'd'}, {"TA_YOYRATIO_PK", 10123, 'd'},
      {"EQUITY_YOYRATIO_PK", 10124, 'd'}, {"ROIC", 10112, 'd'}, {"EPSXS", 10071, 'd'}, {"EPSKCJB", 10072, 'd'},
      {"MGZBGJ", 10074, 'd'}, {"MGWFPLR", 10075, 'd'}, {"MGJYXJJE", 10076, 'd'}, {"PRATIO", 10096, 'd'},
      {"RDEXPEND", 10097, 'd'}, {"RCAPITAL_RATIO", 10098, 'd'}, {"RCOST_RATIO", 10099, 'd'},
      {"TOTALOPER_RATIO", 10101, 'd'}, {"CA_TA", 10133, 'd'}, {"CL_TL", 10134, 'd'}, {"INTSTCOVRATE", 10143, 'd'},
      {"YSZKYYSR", 10160, 'd'}, {"XSJXLYYSR", 10161, 'd'}, {"JYXJLYYSR", 10162, 'd'}, {"RDPERSONNEL", 10095, 'i'}};
  // The two tables must match the manager's column lists in size: 31 normal and 53 finance
  // columns.
  EXPECT_EQ(pkNormalColumns().size(), std::size(normalColumns));
  EXPECT_EQ(pkFinanceColumns().size(), std::size(financeColumns));

  // Each number is the item id less 10000 (plus a quarter for a double), so a text shows its id.
  auto rowOf = [](const auto& columns) {
    QJsonObject row{{"SECUCODE", "600000.SH"}};
    for (const Column& column : columns) {
      const int number = column.id - 10000;
      if (column.kind == 'd') row.insert(column.name, number + 0.25);
      if (column.kind == 'i') row.insert(column.name, number);
      if (column.kind == 't') row.insert(column.name, QString(column.name) + " x");
    }
    return row;
  };
  // clang-format on
  QVector<STOCK_DEFINE> answered;
  ASSERT_TRUE(manager.parseStockPKNormalData(Answer({rowOf(normalColumns)}), answered));
  ASSERT_TRUE(manager.parseStockPKFinanceData(Answer({rowOf(financeColumns)}), kQ3, answered));
  STOCK_PK_NORMAL_DATA normal;
  STOCK_PK_FINANCE_DATA finance;
  ASSERT_TRUE(manager.getStockNormalData(Stock("600000", 1), normal));
  ASSERT_TRUE(manager.getStockFinanceData(Stock("600000", 1), kQ3, finance));
  EXPECT_EQ(normal.industryCft, "INDUSTRY_CFT_PK x");
  // 31 normal columns, but INDUSTRY_CFT_PK has item id 0 and leaves no tick, giving 30. All 53
  // finance columns leave one each.
  EXPECT_EQ(normal.receivedTicks.size(), 30);  // INDUSTRY_CFT_PK has no item
  EXPECT_EQ(finance.receivedTicks.size(), 53);

  // Two columns feed quote values only: their texts come from the quote formatter.
  EXPECT_EQ(normal.netcashOperateTtm, 34.25);
  EXPECT_EQ(normal.dividendNew, 37.25);
  EXPECT_EQ(manager.formatNormalValue(10034, normal, nullptr), "--");
  for (const Column& column : normalColumns) {
    if (column.id == 0 || column.id == 10034 || column.id == 10037) continue;
    const QString text = manager.formatNormalValue(column.id, normal, nullptr);
    // "LISTING_DATE x" shows as "LISTING_DATE", cut at the space as the listing date was earlier.
    if (column.kind == 't') EXPECT_EQ(text, column.id == 10006 ? "LISTING_DATE" : "ORG_FORM_PK x") << column.name;
    else EXPECT_TRUE(text.startsWith(QString::number(column.id - 10000))) << column.name << " " << text.toStdString();
  }
  for (const Column& column : financeColumns) {
    const QString text = manager.formatFinanceValue(column.id, finance, nullptr);
    // YSZKYYSR (10160) holds 160.25 but its text starts with "1602.5000", ten times the value, so
    // its number is not checked against the id.
    const QString number = column.id == 10160 ? "1602.5000" : QString::number(column.id - 10000);
    EXPECT_TRUE(text.startsWith(number)) << column.name << " " << text.toStdString();
  }
  // A few whole texts: styles and units.
  EXPECT_EQ(manager.formatFinanceValue(10070, finance, nullptr), "70.2500");
  EXPECT_EQ(manager.formatFinanceValue(10150, finance, nullptr), "150");
  EXPECT_EQ(manager.formatFinanceValue(10095, finance, nullptr), "95");
  EXPECT_EQ(manager.formatNormalValue(10044, normal, nullptr), "44");
}

}  // namespace
