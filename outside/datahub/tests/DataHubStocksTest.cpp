// The centre's stocks, groups and settings from its files: records found by code and market
// and never moved, the one A-share rule of every overload, names cut within their 32 bytes,
// groups replacing the vector's content, settings answered only when set, and the control
// changing them with the broadcasts the frame would send.
#include <QTextCodec>

#include <cstring>
#include <ctime>
#include <string>

#include "DataHubTestSupport.h"

namespace datahub_test {
namespace {

// A small stock file with the cases of the A-share rule: every kind, codes of five, seven
// and non-ASCII digits, and entries that do not read.
const char kStocks[] = R"({"stocks": [
  {"code": "600000", "market": 1, "name": "青川银行", "kind": "a_share",
   "quote": {"latest": 11.86, "prev_close": 11.62},
   "basic": {"total_shares": 29352000000, "circulating_shares": 29000000000, "eps": 1.5399,
             "revenue": 204721751487, "net_profit_deducted": 47424169689},
   "board": 475, "pe": 6.9429, "pb": null},
  {"code": "000001", "market": 0, "name": "南岸银行", "kind": "a_share"},
  {"code": "688981", "market": 1, "name": "芯海微电", "kind": "a_share"},
  {"code": "830799", "market": 0, "name": "北辰科技", "kind": "bj_a_share"},
  {"code": "510300", "market": 1, "name": "沪深三百ETF", "kind": "fund"},
  {"code": "02618", "market": 5, "name": "港岛物流", "kind": "hk"},
  {"code": "BK0475", "market": 90, "name": "银行", "kind": "board"},
  {"code": "60000", "market": 1, "name": "五位", "kind": "a_share"},
  {"code": "6000001", "market": 1, "name": "七位", "kind": "a_share"},
  {"code": "60000Ａ", "market": 1, "name": "全角", "kind": "a_share"},
  {"code": "83079", "market": 0, "name": "京五位", "kind": "bj_a_share"},
  {"code": "900002", "market": 1, "name": "一二三四五六七八九十一二三四五六七八九十", "kind": "a_share"},
  {"code": "600000", "market": 1, "name": "重复", "kind": "fund"},
  {"code": "900001", "market": 300, "name": "坏市场", "kind": "a_share"},
  {"code": "900003", "market": 1, "name": "无类", "kind": "bond"}],
 "groups": {"持仓股": [{"code": "600000", "market": 1}, {"code": "830799", "market": 0}],
            "自选股": [{"code": "000001", "market": 0}, {"code": "600000", "market": 1}]}})";

class DataHubStocks : public CHubTest {
 protected:
  void MakeFixtureCentre(const std::map<std::string, std::string>& datahub = {}, const std::string& system = "") {
    m_install.Lay(kStocks, MakeIni("http://127.0.0.1:9", datahub, system));
    MakeCentre();
  }
  static std::string Name(const STK_PER* record) {
    return QTextCodec::codecForName("GB18030")
        ->toUnicode(record->szName, static_cast<int>(strnlen(record->szName, sizeof record->szName)))
        .toStdString();
  }
};

TEST_F(DataHubStocks, OneASharesRuleForEveryOverloadKindAndSixAsciiDigits) {
  MakeFixtureCentre();
  struct Case {
    const char* code;
    unsigned char market;
    bool aShare, bjAShare;
  };
  const Case cases[] = {
      {"600000", 1, true, false},    // Shanghai main board
      {"688981", 1, true, false},    // STAR
      {"000001", 0, true, false},    // Shenzhen
      {"830799", 0, false, true},    // Beijing
      {"510300", 1, false, false},   // a fund
      {"02618", 5, false, false},    // Hong Kong
      {"BK0475", 90, false, false},  // a board
      {"60000", 1, false, false},    // five digits
      {"6000001", 1, false, false},  // seven digits
      {"60000Ａ", 1, false, false},  // not ASCII
      {"83079", 0, false, false},    // a Beijing kind with five digits
      {"600000", 0, false, false},   // known only at market 1
      {"999999", 1, false, false},   // unknown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CDataComFun::IsAGu(c.market, c.code), c.aShare);
    EXPECT_EQ(CDataComFun::IsBJAGu(c.code, c.market), c.bjAShare);
    const STK_PER* record = m_centre->GetOneStkInfo(c.code, c.market);
    EXPECT_EQ(CDataComFun::IsAGu(record), c.aShare);
    EXPECT_EQ(CDataComFun::IsBJAGu(record), c.bjAShare);
  }
  EXPECT_FALSE(CDataComFun::IsAGu(1, nullptr));
  EXPECT_FALSE(CDataComFun::IsAGu(nullptr));
  // Without a centre of DataHub in the environment no code is an A share.
  CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
  EXPECT_FALSE(CDataComFun::IsAGu(1, "600000"));
  EXPECT_TRUE(CDataComFun::IsAGu(m_centre->GetOneStkInfo("600000", 1)));  // the record itself tells
}

TEST_F(DataHubStocks, RecordsAreFoundByCodeAndMarketAndStayWhereTheyAre) {
  MakeFixtureCentre();
  STK_PER* record = m_centre->GetOneStkInfo("600000", 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(m_centre->GetOneStkInfo(CStringW(L"600000"), 1), record);
  EXPECT_EQ(Name(record), "青川银行");
  EXPECT_EQ(record->nKind, STK_KIND_A_SHARE);  // the later duplicate is left out
  EXPECT_TRUE(record->bHasQuote && record->bHasBasic);
  EXPECT_EQ(record->nBoard, 475);
  const STK_PER* board = m_centre->GetOneStkInfo("BK0475", 90);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(Name(board), "银行");
  EXPECT_FALSE(m_centre->GetOneStkInfo("000001", 0)->bHasQuote);
  EXPECT_EQ(m_centre->GetOneStkInfo("900001", 44), nullptr);  // its market did not read
  EXPECT_EQ(m_centre->GetOneStkInfo("900003", 1), nullptr);   // no known kind
  EXPECT_EQ(m_centre->GetOneStkInfo(nullptr, 1), nullptr);
  // A key's 16-byte code without a terminator is read within its field.
  _STOCK_DEFINE full;
  std::memset(full.code, '6', sizeof full.code);
  EXPECT_EQ(m_centre->GetOneStkInfo(full.code, 1), nullptr);

  // A name of 40 bytes keeps 15 whole characters (30 bytes) and its terminator.
  const STK_PER* longName = m_centre->GetOneStkInfo("900002", 1);
  ASSERT_NE(longName, nullptr);
  EXPECT_EQ(Name(longName), "一二三四五六七八九十一二三四五");
  EXPECT_EQ(longName->szName[30], '\0');

  // Values of the record.
  double shares = 0;
  EXPECT_TRUE(CDataComFun::GetLTG(record, shares));
  EXPECT_EQ(shares, 29000000000.0);
  EXPECT_FALSE(CDataComFun::GetLTG(m_centre->GetOneStkInfo("000001", 0), shares));
  EXPECT_FLOAT_EQ(m_centre->GetPeValue(1, "600000"), 6.9429f);
  EXPECT_EQ(m_centre->GetPbValue(1, "600000"), 0.0f);  // null
  EXPECT_EQ(m_centre->GetPeValue(1, "999999"), 0.0f);

  // A quote changes the record in place.
  ASSERT_TRUE(CDataHubControl(m_centre).InjectQuote(R"({"code":"600000","market":1,"latest":12,"pb":0.5})"));
  EXPECT_EQ(m_centre->GetOneStkInfo("600000", 1), record);
  EXPECT_EQ(record->quote.dLatest, 12.0);
  EXPECT_FLOAT_EQ(m_centre->GetPbValue(1, "600000"), 0.5f);
}

TEST_F(DataHubStocks, GroupsReplaceTheVectorsContent) {
  MakeFixtureCentre();
  std::vector<_STOCK_DEFINE> stocks = {Stock("999999", 1)};
  EXPECT_TRUE(m_centre->GetGroupSelfStocks(L"持仓股", stocks, SELF_GROUP_TYPE_HOLDING));
  EXPECT_EQ(stocks, (std::vector<_STOCK_DEFINE>{Stock("600000", 1), Stock("830799", 0)}));
  EXPECT_TRUE(m_centre->GetGroupSelfStocks(L"自选股", stocks, SELF_GROUP_TYPE_SELF));
  EXPECT_EQ(stocks, (std::vector<_STOCK_DEFINE>{Stock("000001", 0), Stock("600000", 1)}));
  EXPECT_FALSE(m_centre->GetGroupSelfStocks(L"无此组", stocks, SELF_GROUP_TYPE_SELF));
  EXPECT_TRUE(stocks.empty());
}

TEST_F(DataHubStocks, SettingsAnswerOnlyWhatIsSetAndValuesThatDoNotReadAreLogged) {
  const std::string marker = std::to_string(getpid()) + "x" + std::to_string(std::time(nullptr));
  MakeFixtureCentre(
      {{"logon_uid", "trader_01"},
       {"market_date", "20251114"},
       {"server_time", "1763105400"},
       {"push_interval_ms", "soon" + marker}},
      "StockPKValidDurationOfCacheData=10\nStockPKHttpSameRequestFilterTime=-5\nBroken=12" + marker + "\n");
  EXPECT_EQ(m_centre->GetUrlConfig(L"datahub_domain_name").Str(), L"http://127.0.0.1:9/");
  EXPECT_EQ(m_centre->GetUrlConfig(L"QUOTE_FEED").Str(), L"http://127.0.0.1:9/quotes/stream");
  EXPECT_TRUE(m_centre->GetUrlConfig(L"unknown").IsEmpty());
  EXPECT_TRUE(m_centre->GetUrlConfig(nullptr).IsEmpty());

  int value = 77;
  EXPECT_TRUE(CConfigMgrFun::GetConfigMgrSysIntValue(L"StockPKValidDurationOfCacheData", value));
  EXPECT_EQ(value, 10);
  EXPECT_TRUE(CConfigMgrFun::GetConfigMgrSysIntValue(L"stockpkhttpsamerequestfiltertime", value));
  EXPECT_EQ(value, -5);
  value = 77;
  EXPECT_FALSE(CConfigMgrFun::GetConfigMgrSysIntValue(L"Broken", value));
  EXPECT_FALSE(CConfigMgrFun::GetConfigMgrSysIntValue(L"NotThere", value));
  EXPECT_FALSE(CConfigMgrFun::GetConfigMgrSysIntValue(nullptr, value));
  EXPECT_EQ(value, 77);
  const std::string log = RuntimeLog();
  EXPECT_NE(log.find("[system] Broken is not an integer: 12" + marker), std::string::npos);
  EXPECT_NE(log.find("push_interval_ms is not a number from 0 to 60000: soon" + marker), std::string::npos);

  EXPECT_EQ(m_centre->GetLogonSuccessUID(false), "trader_01");
  EXPECT_EQ(m_centre->GetCurDateByMarket(1, nullptr), 20251114);
  CTime time;
  m_centre->GetServerTime(time);
  EXPECT_EQ(time.GetTime(), 1763105400);
}

TEST_F(DataHubStocks, TheControlChangesSettingsAndBroadcastsAsTheFrameWould) {
  MakeFixtureCentre({{"server_time", "1763105400"}});
  CBroadcastReceiver bus({13, 183, 214});
  CDataHubControl control(m_centre);
  ASSERT_TRUE(control.IsDataHub());

  EXPECT_TRUE(control.SetMarketDate(20251117));
  EXPECT_EQ(m_centre->GetCurDateByMarket(1, nullptr), 20251117);
  EXPECT_TRUE(control.SetLogonUid("trader_02"));
  EXPECT_EQ(m_centre->GetLogonSuccessUID(false), "trader_02");
  EXPECT_TRUE(control.SetSysIntValue(L"StockPKValidDurationOfCacheData", 0));
  int value = -1;
  EXPECT_TRUE(CConfigMgrFun::GetConfigMgrSysIntValue(L"StockPKValidDurationOfCacheData", value));
  EXPECT_EQ(value, 0);
  const std::vector<std::pair<int, qint64>> expected = {{13, 0}, {183, 0}, {214, 0}};
  EXPECT_EQ(bus.received, expected);

  EXPECT_TRUE(control.PinServerTime(1700000000));
  CTime time;
  m_centre->GetServerTime(time);
  EXPECT_EQ(time.GetTime(), 1700000000);
  EXPECT_TRUE(control.PinServerTime(-1));  // the clock again
  m_centre->GetServerTime(time);
  EXPECT_LE(std::llabs(time.GetTime() - static_cast<long long>(std::time(nullptr))), 60);

  // Another kind of centre is not controlled.
  CComPtr<CDataMgr> other(new CDataMgr());
  CDataHubControl none(other);
  EXPECT_FALSE(none.IsDataHub());
  EXPECT_FALSE(none.SetMarketDate(1));
  EXPECT_FALSE(none.InjectQuote("{}"));
  EXPECT_TRUE(none.RequestLines().empty());
}

}  // namespace
}  // namespace datahub_test
