// The PK sample data (testbed/data/pk) hold what the stock comparison's tests and demo rely
// on: every kind of stock, every column of every report, figures that agree between the
// market-data centre's stock file, the reports and the ticks.
#include <gtest/gtest.h>
#include <iconv.h>
#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sample data are read from the source tree, found through SUITE_SOURCE_DIR, which is given at
// build time.
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/testbed/data/pk";

// clang-format off
const std::vector<std::string> kCustomColumns = {
    "FIN_BALANCE_PK", "LOAN_BALANCE_PK", "PLEDGE_RATIO", "GOODWILL_SCALE", "ALLCORP_RATIO",
    "AVG_FREE_SHARES_PK", "TOP1_HOLDER_RATIO_PK", "TOP10_HOLDER_RATIO_PK", "PEG_PK", "ISSUE_PRICE",
    "GOODWILL_NETASSETS_RATIO", "NETCASH_OPERATE_TTM", "DIVIDEND_NEW", "TOP10_HOLDER_RATIO",
    "BILLBOARD_TIMES_3M_PK", "HOLDER_NEWEST", "BOARD_COUNT_PK", "MONTHS_NOTICE_PK", "DAYS_NEWS_PK",
    "POPULARITY_RANK", "A_STOCK_PK", "B_STOCK_PK", "H_STOCK_PK", "FREE_SHARE_RK",
    "TOTAL_PATENT_NUM", "INVENT_NUM", "UTILITY_NUM", "DESIGN_NUM", "ORG_FORM_PK",
    "INDUSTRY_CFT_PK", "LISTING_DATE"};
// clang-format on

// clang-format off
const std::vector<std::string> kFinanceColumns = {
    "EPSJB", "BPS", "TOTALOPERATEREVE", "PARENTNETPROFIT", "KCFJCXSYJLR", "PARENTNETPROFITTZ",
    "KCFJCXSYJLRTZ", "ROEJQ", "ZZCJLL", "XSJLL", "XSMLL", "LD", "SD", "XJLLB", "ZCFZL", "QYCS",
    "CQBL", "ZZCZZTS", "CHZZTS", "YSZKZZTS", "TOAZZL", "CHZZL", "YSZKZZL", "TOTAL_EQUITY_PK",
    "TOTAL_ASSETS_PK", "OPERATE_INCOME_PK", "OPERATE_PROFIT_PK", "NETCASH_OPERATE_PK",
    "NETCASH_INVEST_PK", "NETCASH_FINANCE_PK", "SALE_ER_PK", "RE_RATIO_PK", "OI_YOYRATIO_PK",
    "TA_YOYRATIO_PK", "EQUITY_YOYRATIO_PK", "ROIC", "EPSXS", "EPSKCJB", "MGZBGJ", "MGWFPLR",
    "MGJYXJJE", "PRATIO", "RDEXPEND", "RCAPITAL_RATIO", "RCOST_RATIO", "TOTALOPER_RATIO",
    "CA_TA", "CL_TL", "INTSTCOVRATE", "YSZKYYSR", "XSJXLYYSR", "JYXJLYYSR", "RDPERSONNEL"};
// clang-format on

const std::vector<std::string> kPeriods = {"2023三季报", "2023年报",   "2024一季报", "2024中报",  "2024三季报",
                                           "2024年报",   "2025一季报", "2025中报",   "2025三季报"};

// This uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in void functions. A
// file that fails to parse records a failure and yields a null value, whose lookups read as null,
// empty or zero.
Json::Value ReadJson(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << file << ": " << errors;
  return root;
}

// For example, Rows("PRT_STOCK_HOT_PK") reads datacentre/PRT_STOCK_HOT_PK.json and returns its
// "rows" member.
Json::Value Rows(const std::string& report) { return ReadJson(kData + "/datacentre/" + report + ".json")["rows"]; }

// The name's size in GB18030, or -1 when it cannot be written in it.
int Gb18030Size(const std::string& utf8) {
  iconv_t convert = iconv_open("GB18030", "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) return -1;
  // iconv takes a non-const input pointer, so the name is copied first.
  std::string in = utf8;
  // A name whose converted form exceeds these 256 bytes makes iconv fail, so it also reads as -1.
  char out[256];
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out;
  size_t outLeft = sizeof out;
  const size_t done = iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(convert);
  // The size is the number of bytes iconv wrote, 256 minus the room left: a name of two characters
  // that take two bytes each in GB18030 gives 4.
  return done == static_cast<size_t>(-1) ? -1 : static_cast<int>(sizeof out - outLeft);
}

struct Stock {
  Json::Value entry;
  std::string secucode;  // empty for all but A shares
};

class PkSampleData : public ::testing::Test {
 protected:
  // Every stock-file entry is indexed by "market:code", and A shares, Beijing ones included, are
  // also indexed by security code. An a_share 600000 at market 1 becomes "1:600000" and
  // "600000.SH"; at any other market it gets ".SZ". Other kinds get no security code and stay out
  // of m_aShares, and a key seen twice keeps the later entry.
  void SetUp() override {
    m_file = ReadJson(kData + "/config/datahub/stocks.json");
    for (const Json::Value& entry : m_file["stocks"]) {
      const std::string kind = entry["kind"].asString();
      const std::string code = entry["code"].asString();
      const int market = entry["market"].asInt();
      std::string secucode;
      if (kind == "bj_a_share") secucode = code + ".BJ";
      else if (kind == "a_share") secucode = code + (market == 1 ? ".SH" : ".SZ");
      m_stocks[std::to_string(market) + ":" + code] = {entry, secucode};
      if (!secucode.empty()) m_aShares[secucode] = entry;
    }
  }

  bool Known(const std::string& code, int market) const {
    return m_stocks.count(std::to_string(market) + ":" + code) > 0;
  }

  Json::Value m_file;
  std::map<std::string, Stock> m_stocks;         // "market:code"
  std::map<std::string, Json::Value> m_aShares;  // by security code
};

TEST_F(PkSampleData, StockFileHoldsEveryKindTheClientsMeet) {
  std::set<std::string> boards;  // Shanghai main, STAR, Shenzhen main, ChiNext, Beijing
  std::map<std::string, int> kinds;
  int up = 0, down = 0;
  for (const auto& [key, stock] : m_stocks) {
    SCOPED_TRACE(key);
    const Json::Value& e = stock.entry;
    const std::string code = e["code"].asString();
    const std::string kind = e["kind"].asString();
    ++kinds[kind];
    // The market-data centre keeps names in 32 bytes with their terminator.
    const int nameSize = Gb18030Size(e["name"].asString());
    EXPECT_GT(nameSize, 0);
    EXPECT_LE(nameSize, 31);
    if (kind == "a_share" || kind == "bj_a_share") {
      // An ASSERT ends the whole test, not only this stock, so one wrong code length stops every
      // later check.
      ASSERT_EQ(code.size(), 6u);
      EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
      if (kind == "bj_a_share") boards.insert("Beijing");
      else if (code.rfind("688", 0) == 0) boards.insert("STAR");
      else if (code.rfind("60", 0) == 0) boards.insert("Shanghai main");
      else if (code.rfind("30", 0) == 0) boards.insert("ChiNext");
      else if (code.rfind("00", 0) == 0) boards.insert("Shenzhen main");
      // Codes starting with 6 must be at market 1, which is what SetUp's ".SH" relies on; any
      // other A-share code, Beijing ones included, must be at market 0.
      EXPECT_EQ(e["market"].asInt(), code[0] == '6' ? 1 : 0);
      const double latest = e["quote"]["latest"].asDouble();
      const double previous = e["quote"]["prev_close"].asDouble();
      // Each comparison adds 0 or 1, so an unchanged price counts as neither up nor down.
      up += latest > previous;
      down += latest < previous;
      EXPECT_GT(e["basic"]["total_shares"].asDouble(), 0);
      EXPECT_LE(e["basic"]["circulating_shares"].asDouble(), e["basic"]["total_shares"].asDouble());
      // The board is a stock of its own at market 90.
      char board[16];
      // The board number is padded to four digits, so 477 gives "BK0477", which must be a known
      // entry at market 90.
      std::snprintf(board, sizeof board, "BK%04d", e["board"].asInt());
      EXPECT_TRUE(Known(board, 90)) << board;
    }
    if (kind == "board") {
      EXPECT_EQ(e["market"].asInt(), 90);
    }
  }
  // The set must hold exactly the five boards named above; a code that matches no prefix adds
  // none.
  EXPECT_EQ(boards.size(), 5u);
  EXPECT_GE(kinds["a_share"] + kinds["bj_a_share"], 7);
  EXPECT_GE(kinds["fund"], 1);
  EXPECT_GE(kinds["hk"], 1);
  EXPECT_GE(kinds["board"], 1);
  EXPECT_GE(up, 1);
  EXPECT_GE(down, 1);

  // Both own-stock groups exist, name known stocks and share one.
  std::map<std::string, int> seen;
  // Each group under "groups" in the stock file needs at least two members, and every member must
  // be a known stock.
  for (const char* group : {"持仓股", "自选股"}) {
    const Json::Value& members = m_file["groups"][group];
    ASSERT_GE(members.size(), 2u) << group;
    for (const Json::Value& m : members) {
      EXPECT_TRUE(Known(m["code"].asString(), m["market"].asInt())) << m["code"].asString();
      // Members are counted by "market:code" across both groups, so a count of 2 marks a stock
      // that sits in both.
      ++seen[m["market"].asString() + ":" + m["code"].asString()];
    }
  }
  int shared = 0;
  for (const auto& [key, count] : seen) shared += count == 2;
  EXPECT_GE(shared, 1);
}

TEST_F(PkSampleData, ReportsHoldEveryColumnForEveryAShare) {
  std::map<std::string, int> custom;
  int withNulls = 0;
  // Each row counts toward its security code, and its null custom columns are tallied. isMember is
  // true for a column present as null, so such a column passes the check below yet adds to nulls.
  for (const Json::Value& row : Rows("RPT_CUSTOM_PC_STOCKPK")) {
    const std::string code = row["SECUCODE"].asString();
    ++custom[code];
    int nulls = 0;
    for (const std::string& column : kCustomColumns) {
      EXPECT_TRUE(row.isMember(column)) << code << " " << column;
      nulls += row[column].isNull();
    }
    // A row with five or more null columns counts here, and at least one such row is required.
    withNulls += nulls >= 5;
  }
  EXPECT_GE(withNulls, 1);

  std::map<std::string, std::set<std::string>> periods;
  for (const Json::Value& row : Rows("RPT_F10_FINANCE_MAINFINADATA")) {
    const std::string code = row["SECUCODE"].asString();
    // insert's second is false when a code repeats a report period, which fails this check.
    EXPECT_TRUE(periods[code].insert(row["REPORT_DATE_NAME"].asString()).second) << code;
    for (const std::string& column : kFinanceColumns) EXPECT_TRUE(row.isMember(column)) << code << " " << column;
    // Earnings per share and profit agree with the stock file's total shares.
    if (m_aShares.count(code) && !row["EPSJB"].isNull()) {
      const double shares = m_aShares[code]["basic"]["total_shares"].asDouble();
      // EPSJB times total shares over PARENTNETPROFIT must be within 1e-3 of 1: a profit of 5e9
      // over 1e10 shares needs an EPSJB of 0.5. Rows of unknown codes, or with a null EPSJB, are
      // skipped.
      EXPECT_NEAR(row["EPSJB"].asDouble() * shares / row["PARENTNETPROFIT"].asDouble(), 1.0, 1e-3) << code;
    }
  }

  std::map<std::string, std::map<std::string, unsigned>> trends;
  for (const Json::Value& row : Rows("RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE"))
    trends[row["SECUCODE"].asString()][row["INTERVAL_TYPE"].asString()] = row["GROUPLIST"].size();

  const std::set<std::string> allPeriods(kPeriods.begin(), kPeriods.end());
  for (const auto& [code, entry] : m_aShares) {
    SCOPED_TRACE(code);
    EXPECT_EQ(custom[code], 1);
    EXPECT_EQ(periods[code], allPeriods);
    // Map equality also rejects any interval type beyond these three, each with exactly the point
    // count given.
    EXPECT_EQ(trends[code], (std::map<std::string, unsigned>{{"01", 20}, {"02", 60}, {"03", 240}}));
  }
  // Every row is for a stock the market-data centre knows.
  EXPECT_EQ(custom.size(), m_aShares.size());
  EXPECT_EQ(periods.size(), m_aShares.size());
  EXPECT_EQ(trends.size(), m_aShares.size());
}

TEST_F(PkSampleData, RecommendationsNameKnownAShares) {
  struct List {
    const char* report;
    const char* column;
  };
  std::set<std::string> candidatesOfBase;
  // Each list pairs a base stock with a candidate in its own column; both must be A shares and
  // they must differ.
  for (const List& list :
       {List{"RPT_STOCK_TOTAL_MARKETCAP_PK", "COLSE_SECUCODE_PK"}, List{"PRT_STOCK_INDUSTRYDC_PK", "SECUCODE10_PK"},
        List{"PRT_STOCK_HOT_PK", "HOT_SECUCODE_PK"}}) {
    SCOPED_TRACE(list.report);
    std::map<std::string, int> perBase;
    for (const Json::Value& row : Rows(list.report)) {
      const std::string base = row["SECUCODE"].asString();
      const std::string candidate = row[list.column].asString();
      ++perBase[base];
      EXPECT_TRUE(m_aShares.count(base)) << base;
      EXPECT_TRUE(m_aShares.count(candidate)) << candidate;
      EXPECT_NE(base, candidate);
      if (base == "600000.SH") candidatesOfBase.insert(candidate);
    }
    // perBase[code] reads 0 for an A share with no rows, so each A share needs at least three rows
    // in every list.
    for (const auto& [code, entry] : m_aShares) EXPECT_GE(perBase[code], 3) << code;
  }
  // Enough different candidates for three full categories of three.
  EXPECT_GE(candidatesOfBase.size(), 9u);

  // Market values in the list agree with shares times price.
  for (const Json::Value& row : Rows("RPT_STOCK_TOTAL_MARKETCAP_PK")) {
    const Json::Value& e = m_aShares[row["COLSE_SECUCODE_PK"].asString()];
    // The value must be within an absolute 1.0 of total shares times latest price.
    EXPECT_NEAR(row["COLSE_TOTAL_MARKET_CAP_PK"].asDouble(),
                e["basic"]["total_shares"].asDouble() * e["quote"]["latest"].asDouble(), 1.0);
  }

  const Json::Value pairs = Rows("PRT_STOCK_PKSECUODE_PK");
  ASSERT_EQ(pairs.size(), 12u);
  for (const Json::Value& row : pairs) {
    EXPECT_TRUE(m_aShares.count(row["SECUCODE"].asString()));
    EXPECT_TRUE(m_aShares.count(row["SECUCODE_PK"].asString()));
    EXPECT_NE(row["SECUCODE"].asString(), row["SECUCODE_PK"].asString());
  }
}

TEST_F(PkSampleData, TrendsEndAtTheStockFilesQuote) {
  for (const Json::Value& row : Rows("RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE")) {
    const std::string code = row["SECUCODE"].asString();
    SCOPED_TRACE(code + " " + row["INTERVAL_TYPE"].asString());
    const Json::Value& e = m_aShares[code];
    const Json::Value& days = row["GROUPLIST"];
    // A series needs at least two days because the last two closes are read; this ASSERT ends the
    // whole test at the first short row.
    ASSERT_GE(days.size(), 2u);
    const Json::Value& last = days[days.size() - 1];
    EXPECT_EQ(last["TRADE_DATE"].asString(), "2025-11-14 00:00:00");
    EXPECT_DOUBLE_EQ(last["CLOSE_PRICE"].asDouble(), e["quote"]["latest"].asDouble());
    EXPECT_DOUBLE_EQ(days[days.size() - 2]["CLOSE_PRICE"].asDouble(), e["quote"]["prev_close"].asDouble());
    // PE_TTM must be null exactly when the stock file's pe is, and the values are compared only
    // when both hold one.
    EXPECT_EQ(last["PE_TTM"].isNull(), e["pe"].isNull());
    if (!e["pe"].isNull()) {
      EXPECT_NEAR(last["PE_TTM"].asDouble(), e["pe"].asDouble(), 1e-3);
    }
    EXPECT_NEAR(last["PB_MRQ"].asDouble(), e["pb"].asDouble(), 1e-3);
    // The first day of every series must carry a region change written as the text "0.00".
    EXPECT_EQ(days[0]["REGION_CHANGE"].asString(), "0.00");
    std::string previous;
    for (const Json::Value& day : days) {
      // The fixed "YYYY-MM-DD hh:mm:ss" form sorts as text in time order, so this requires
      // strictly rising dates; the empty starting value lets the first day pass.
      EXPECT_GT(day["TRADE_DATE"].asString(), previous);
      previous = day["TRADE_DATE"].asString();
    }
  }
}

TEST_F(PkSampleData, TicksNameKnownStocks) {
  std::ifstream in(kData + "/quotes/ticks.jsonl");
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream text(line);
    Json::Value tick;
    Json::CharReaderBuilder builder;
    std::string errors;
    // Every line must parse as JSON on its own; the first line that does not ends the test.
    ASSERT_TRUE(Json::parseFromStream(builder, text, &tick, &errors)) << line;
    for (const char* field : {"code", "market", "latest", "prev_close", "pe", "pb"})
      EXPECT_TRUE(tick.isMember(field)) << line << " " << field;
    EXPECT_TRUE(Known(tick["code"].asString(), tick["market"].asInt())) << line;
    ++count;
  }
  // Only the total is compared: there must be at least as many ticks as A shares, but nothing
  // checks that each A share has one.
  EXPECT_GE(count, static_cast<int>(m_aShares.size()));
}

}  // namespace
