// The data-centre report API of testbed-server, asked the way the stock comparison's clients
// ask it, over the PK sample data and small fixtures of the tests' own.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testbed/server/TestbedProcess.h"
#include "testbed/server/CurlFetch.h"

namespace {

using testbed_test::Fetch;
using testbed_test::Reply;

// The PK sample data that every ReportApi test serves; SUITE_SOURCE_DIR comes from the build, and
// without it this line does not compile.
const std::string kSampleData = std::string(SUITE_SOURCE_DIR) + "/testbed/data/pk";
// Each report query is sent to this path by both fixtures' Ask, and the log check compares each
// line's path field with it.
const std::string kReportPath = "/securities/api/data/v1/get";

// As the report requests escape: letters, digits and !'()*-./:_~% stay, lower-case hex.
std::string EscapeLikeReports(const std::string& text) {
  // '%' is kept, so text that already carries escapes passes through unchanged: "%22" stays "%22"
  // rather than becoming "%2522". A blank, a quote and '=' are escaped; for example `="A"` becomes
  // `%3d%22A%22`.
  static const std::string keep = "!'()*-./:_~%";
  std::string out;
  // Bytes are walked as unsigned char so that std::isalnum never sees a negative value; each byte
  // of a multi-byte UTF-8 character, as in the period names, becomes its own lower-case %xx.
  for (unsigned char c : text) {
    if (std::isalnum(c) || keep.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      // Three characters ('%' and two hex digits) plus the terminator; an unsigned char never
      // needs more than two digits.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", c);
      out += hex;
    }
  }
  return out;
}

// As the trend chart escapes: letters, digits and -._~ stay, upper-case hex.
std::string EscapeLikeTrend(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Unlike the report set, '%', parentheses, quotes, ',' and '=' are all escaped here, so "("
    // becomes "%28" and "," becomes "%2C".
    if (std::isalnum(c) || std::string("-._~").find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      // Upper-case hex, so the same byte comes out as "%2C" here and as "%2c" from
      // EscapeLikeReports; the server has to accept both.
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// A parse failure fails the test through EXPECT, not ASSERT, and still returns, so callers go on
// reading fields of the returned value; the message carries the reader's errors and the whole
// text.
Json::Value Parse(const std::string& text) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors << "\n" << text;
  return root;
}

// Keeps the rows' order, so tests that compare these lists also check the order in which the
// server returned the rows.
std::vector<std::string> SecuCodes(const Json::Value& answer) {
  std::vector<std::string> codes;
  for (const Json::Value& row : answer["result"]["data"]) codes.push_back(row["SECUCODE"].asString());
  return codes;
}

// A set, so comparisons ignore member order and check only which columns a row carries.
std::set<std::string> KeysOf(const Json::Value& row) {
  const auto names = row.getMemberNames();
  return {names.begin(), names.end()};
}

// SECUCODE is always the first column, and the caller's filter text is the tail of "(SECUCODE…)".
// NormalQuery("PEG_PK", "=\"600000.SH\"") gives
// "columns=SECUCODE,PEG_PK&filter=(SECUCODE%3d%22600000.SH%22)&…".
std::string NormalQuery(const std::string& columns, const std::string& filter) {
  return "reportName=RPT_CUSTOM_PC_STOCKPK&columns=SECUCODE," + columns + "&filter=(SECUCODE" +
         EscapeLikeReports(filter) + ")&pageNumber=&pageSize=&sortColumns=&sortTypes=&source=SECURITIES&client=QZ";
}

// Adds a second filter group, (REPORT_DATE_NAME=…), with the quoted period escaped, and sorts by
// REPORT_DATE descending. An empty period still sends the quotes, as "%22%22".
std::string FinanceQuery(const std::string& columns, const std::string& filter, const std::string& period) {
  return "reportName=RPT_F10_FINANCE_MAINFINADATA&columns=SECUCODE," + columns + "&quoteColumns=&filter=(SECUCODE" +
         EscapeLikeReports(filter) + ")(REPORT_DATE_NAME=" + EscapeLikeReports("\"" + period + "\"") +
         ")&pageNumber=&pageSize=&sortTypes=-1&sortColumns=REPORT_DATE&source=SECURITIES&client=QZ";
}

// "%20in%20" is written already escaped; everything after it goes through EscapeLikeTrend. For
// codes "\"600000.SH\"" and interval "01", the filter becomes
// "(SECUCODE%20in%20%28%22600000.SH%22%29%29%28INTERVAL_TYPE%3D%2201%22%29".
std::string TrendQuery(const std::string& codes, const std::string& interval) {
  return "reportName=RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE&columns=SECUCODE,TRADE_DATE,"
         "REGION_CHANGE,CLOSE_PRICE,PE_TTM,PB_MRQ&filter=(SECUCODE%20in%20" +
         EscapeLikeTrend("(" + codes + "))(INTERVAL_TYPE=\"" + interval + "\")") +
         "&pageNumber=&pageSize=&sortTypes=&sortColumns=&source=SECURITIES&client=QZ";
}

std::string ListQuery(const std::string& report, const std::string& column, const std::string& secucode) {
  return "reportName=" + report + "&columns=" + column +
         "&quoteColumns=&filter=(SECUCODE=" + EscapeLikeReports("\"" + secucode + "\"") +
         ")&pageNumber=1&pageSize=200&sortTypes=&sortColumns=&source=SECURITIES&client=QZ";
}

// Empty filter, four rows a page, sorted by RN1 ascending; the page number is passed as given, so
// PairQuery(4) asks for a page past the end.
std::string PairQuery(int page) {
  return "reportName=PRT_STOCK_PKSECUODE_PK&columns=SECUCODE,SECUCODE_PK&quoteColumns=&filter="
         "&pageNumber=" +
         std::to_string(page) + "&pageSize=4&sortTypes=1&sortColumns=RN1&source=SECURITIES&client=QZ";
}

class ReportApi : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body, so no test runs against a server that did not
  // start.
  void SetUp() override { ASSERT_TRUE(m_sample.Start()); }

  // The query is appended after '?' exactly as built, so each builder's escaping decides what the
  // server has to decode.
  Reply Ask(const std::string& query) { return Fetch(m_sample.Url(kReportPath + "?" + query)); }

  testbed::CTestbedProcess m_sample{kSampleData};
};

TEST_F(ReportApi, SelectsAndProjectsRowsOnTheClientsUrls) {
  struct Case {
    const char* what;
    std::string query;
    std::vector<std::string> codes;
    std::set<std::string> keys;
    // Left empty for cases that are not finance cases, which makes the loop skip the
    // REPORT_DATE_NAME check.
    std::string period = {};  // every row's REPORT_DATE_NAME
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"one stock", NormalQuery("PEG_PK,ISSUE_PRICE", "=\"600000.SH\""), {"600000.SH"},
       {"SECUCODE", "PEG_PK", "ISSUE_PRICE"}},
      {"two stocks, fixture order", NormalQuery("LISTING_DATE", " in (\"000001.SZ\",\"600000.SH\")"),
       {"600000.SH", "000001.SZ"}, {"SECUCODE", "LISTING_DATE"}},
      {"an unknown code left out", NormalQuery("PEG_PK", " in (\"600000.SH\",\"999999.SH\")"),
       {"600000.SH"}, {"SECUCODE", "PEG_PK"}},
      {"finance period in lower-case hex",
       FinanceQuery("REPORT_DATE_NAME,EPSJB", "=\"600000.SH\"", "2024年报"), {"600000.SH"},
       {"SECUCODE", "REPORT_DATE_NAME", "EPSJB"}, "2024年报"},
      {"finance of two stocks",
       FinanceQuery("REPORT_DATE_NAME,RDPERSONNEL", " in (\"600000.SH\",\"300750.SZ\")", "2025三季报"),
       {"600000.SH", "300750.SZ"}, {"SECUCODE", "REPORT_DATE_NAME", "RDPERSONNEL"}, "2025三季报"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Names the case in every failure that the loop below reports.
    SCOPED_TRACE(c.what);
    const Reply reply = Ask(c.query);
    ASSERT_EQ(reply.status, 200);
    const Json::Value answer = Parse(reply.body);
    EXPECT_EQ(answer["code"].asInt(), 0);
    // In the "two stocks" case the filter names 000001.SZ first, yet 600000.SH is expected first:
    // rows follow the data's order, not the filter's.
    EXPECT_EQ(SecuCodes(answer), c.codes);
    for (const Json::Value& row : answer["result"]["data"]) {
      // Every row holds exactly the asked columns, SECUCODE included, and nothing else.
      EXPECT_EQ(KeysOf(row), c.keys);
      if (!c.period.empty()) {
        EXPECT_EQ(row["REPORT_DATE_NAME"].asString(), c.period);
      }
    }
  }
}

TEST_F(ReportApi, TrendFilterInUpperCaseHexGivesWholeRowsPerInterval) {
  // The three intervals must give series of 20, 60 and 240 days.
  for (const auto& [interval, days] : {std::pair<std::string, unsigned>{"01", 20}, {"02", 60}, {"03", 240}}) {
    SCOPED_TRACE(interval);
    // 999999.SZ is not in the sample data, so only two rows are expected.
    const Reply reply = Ask(TrendQuery("\"600000.SH\",\"000001.SZ\",\"999999.SZ\"", interval));
    const Json::Value answer = Parse(reply.body);
    // Shows the first 200 characters of the reply when the code is wrong.
    ASSERT_EQ(answer["code"].asInt(), 0) << reply.body.substr(0, 200);
    ASSERT_EQ(SecuCodes(answer), (std::vector<std::string>{"600000.SH", "000001.SZ"}));
    for (const Json::Value& row : answer["result"]["data"]) {
      // The series lives in GROUPLIST, which the requested columns do not name.
      EXPECT_EQ(row["INTERVAL_TYPE"].asString(), interval);
      ASSERT_EQ(row["GROUPLIST"].size(), days);
      const Json::Value& day = row["GROUPLIST"][0];
      // 19 characters is the length of a "2025-06-30 00:00:00"-style timestamp.
      EXPECT_EQ(day["TRADE_DATE"].asString().size(), 19u);
      EXPECT_TRUE(day["CLOSE_PRICE"].isDouble());
      // CLOSE_PRICE is a JSON number while REGION_CHANGE comes as a string.
      EXPECT_TRUE(day["REGION_CHANGE"].isString());
    }
  }
}

TEST_F(ReportApi, ListsTakeARawEqualsSignInTheFilter) {
  struct List {
    const char* report;
    const char* column;
  };
  for (const List& list :
       {List{"RPT_STOCK_TOTAL_MARKETCAP_PK", "COLSE_SECUCODE_PK"}, List{"PRT_STOCK_INDUSTRYDC_PK", "SECUCODE10_PK"},
        List{"PRT_STOCK_HOT_PK", "HOT_SECUCODE_PK"}}) {
    SCOPED_TRACE(list.report);
    const std::string query = ListQuery(list.report, list.column, "600000.SH");
    // Checks the builder's own output first, so a failure here points at ListQuery rather than at
    // the server.
    ASSERT_NE(query.find("filter=(SECUCODE=%22600000.SH%22)"), std::string::npos);
    const Json::Value answer = Parse(Ask(query).body);
    ASSERT_EQ(answer["code"].asInt(), 0);
    ASSERT_GE(answer["result"]["data"].size(), 3u);
    for (const Json::Value& row : answer["result"]["data"]) {
      EXPECT_EQ(KeysOf(row), std::set<std::string>{list.column});
      // No list names the stock that was asked about.
      EXPECT_NE(row[list.column].asString(), "600000.SH");
    }
  }
}

TEST_F(ReportApi, PairsComeInThreePagesOfFour) {
  std::set<std::string> pairs;
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const Json::Value answer = Parse(Ask(PairQuery(page)).body);
    ASSERT_EQ(answer["code"].asInt(), 0);
    // With three pages of four, the report must hold 12 pairs.
    EXPECT_EQ(answer["result"]["pages"].asInt(), 3);
    ASSERT_EQ(answer["result"]["data"].size(), 4u);
    for (const Json::Value& row : answer["result"]["data"]) {
      EXPECT_EQ(KeysOf(row), (std::set<std::string>{"SECUCODE", "SECUCODE_PK"}));
      pairs.insert(row["SECUCODE"].asString() + "/" + row["SECUCODE_PK"].asString());
    }
  }
  // Twelve distinct pairs across three pages of four shows that the pages do not overlap.
  EXPECT_EQ(pairs.size(), 12u);
  // A page past the last one answers with the same code as an empty selection.
  EXPECT_EQ(Parse(Ask(PairQuery(4)).body)["code"].asInt(), 9201);
}

TEST_F(ReportApi, NothingSelectedAnswers9201) {
  // From left to right: an unknown code, a period not in the data, an empty period, and a stock
  // with no hot list.
  for (const std::string& query :
       {NormalQuery("PEG_PK", "=\"999999.SH\""), FinanceQuery("EPSJB", "=\"600000.SH\"", "2019年报"),
        FinanceQuery("EPSJB", "=\"600000.SH\"", ""), ListQuery("PRT_STOCK_HOT_PK", "HOT_SECUCODE_PK", "510300.SH")}) {
    SCOPED_TRACE(query);
    const Reply reply = Ask(query);
    // Status 200 even when nothing is selected; only the body's code tells the difference.
    EXPECT_EQ(reply.status, 200);
    const Json::Value answer = Parse(reply.body);
    EXPECT_EQ(answer["code"].asInt(), 9201);
    EXPECT_TRUE(answer["result"].isNull());
  }
}

TEST_F(ReportApi, ScriptRulesPickAReportByItsQuery) {
  // Rules are chosen by text in the query: the hot list fails, the first "03" trend request gets a
  // bad body, and the industry list is answered 300 ms late.
  ASSERT_TRUE(m_sample.SetScript(R"({"rules":[
    {"path":"/securities/api/data/v1/get","query":"reportName=PRT_STOCK_HOT_PK","status":500,"body":"down"},
    {"path":"/securities/api/data/v1/get","query":"INTERVAL_TYPE=\"03\"","times":1,"status":200,"body":"not json"},
    {"path":"/securities/api/data/v1/get","query":"PRT_STOCK_INDUSTRYDC_PK","delay_ms":300}]})"));

  const Reply hot = Ask(ListQuery("PRT_STOCK_HOT_PK", "HOT_SECUCODE_PK", "600000.SH"));
  EXPECT_EQ(hot.status, 500);
  EXPECT_EQ(hot.body, "down");

  // The rule's text is found in the decoded query; it applies once.
  EXPECT_EQ(Ask(TrendQuery("\"600000.SH\"", "03")).body, "not json");
  // The "times":1 rule is used up, so the same request now reaches the sample data.
  EXPECT_EQ(Parse(Ask(TrendQuery("\"600000.SH\"", "03")).body)["code"].asInt(), 0);
  EXPECT_EQ(Parse(Ask(TrendQuery("\"600000.SH\"", "01")).body)["code"].asInt(), 0);

  const auto start = std::chrono::steady_clock::now();
  const Reply slow = Ask(ListQuery("PRT_STOCK_INDUSTRYDC_PK", "SECUCODE10_PK", "600000.SH"));
  // The delay rule sets no status or body, so the answer is the normal one, only later.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(Parse(slow.body)["code"].asInt(), 0);

  // The log keeps the query as it came, escapes and all.
  const auto lines = m_sample.LogLines();
  // The hot-list request is logged first and the first trend request second.
  ASSERT_GE(lines.size(), 2u);
  const Json::Value trend = Parse(lines[1]);
  EXPECT_EQ(trend["path"].asString(), kReportPath);
  // The logged query equals the built one, with "%28", "%3D" and the rest left undecoded.
  EXPECT_EQ(trend["query"].asString(), TrendQuery("\"600000.SH\"", "03"));
  EXPECT_EQ(trend["status"].asInt(), 200);
}

// A small fixture of the test's own: the rules that the sample data never meet.
class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server's root is m_dir/data, and report files are read from its datacentre folder.
    std::filesystem::create_directories(m_dir + "/data/datacentre");
    // B.SZ lacks N and T, A.SH has N as null, and the string "no row" and the empty object test
    // rows that are not proper rows.
    std::ofstream(m_dir + "/data/datacentre/RPT_SMALL.json") << R"({"rows":[
      {"SECUCODE":"A.SH","RN1":1,"V":1.5,"N":null,"T":"x y"},
      {"SECUCODE":"B.SZ","RN1":2,"V":2.25},
      {"SECUCODE":"C.BJ","RN1":3,"V":-1,"N":7},
      "no row", {}]})";
    // R mixes numbers, null, a missing value and a text; A/E and C/D share dates, so ties show up
    // in the sort order.
    std::ofstream(m_dir + "/data/datacentre/RPT_SORT.json") << R"({"rows":[
      {"SECUCODE":"A","G":"b","D":"2025-06-30 00:00:00","R":3},
      {"SECUCODE":"B","G":"a","D":"2024-12-31 00:00:00","R":null},
      {"SECUCODE":"C","G":"b","D":"2025-09-30 00:00:00","R":10},
      {"SECUCODE":"D","G":"a","D":"2025-09-30 00:00:00"},
      {"SECUCODE":"E","G":"b","D":"2025-06-30 00:00:00","R":"x"}]})";
    // Truncated JSON, which makes the refusal test expect status 500.
    std::ofstream(m_dir + "/data/datacentre/RPT_BROKEN.json") << R"({"rows":[{"SECUCODE":)";
    // A report-shaped file one level above datacentre, which path escapes in reportName must never
    // reach.
    std::ofstream(m_dir + "/data/secret.json") << R"({"rows":[{"SECRET":1}]})";
    // Built only after the files are written, and reset in TearDown so the server stops before the
    // temporary folder goes.
    m_server = std::make_unique<testbed::CTestbedProcess>(m_dir + "/data");
    ASSERT_TRUE(m_server->Start());
  }
  void TearDown() override { m_server.reset(); }

  Reply Ask(const std::string& query) { return Fetch(m_server->Url(kReportPath + "?" + query)); }

  testsupport::CTempFolder m_temp{"report-api-test"};
  const std::string m_dir = m_temp.Native();
  std::unique_ptr<testbed::CTestbedProcess> m_server;
};

TEST_F(ReportFixture, FiltersNumbersAndKeepsNullsAndMissingColumnsApart) {
  // RN1=2, unescaped, selects only B.SZ.
  const Json::Value bare = Parse(Ask("reportName=RPT_SMALL&columns=SECUCODE,N,T&filter=(RN1=2)").body);
  ASSERT_EQ(SecuCodes(bare), std::vector<std::string>{"B.SZ"});
  // A column the row lacks stays missing; a null stays null.
  EXPECT_EQ(KeysOf(bare["result"]["data"][0]), std::set<std::string>{"SECUCODE"});
  // A.SH (1.5) and C.BJ (-1) match, numbers being compared by value; their N values are null and
  // 7.
  const Json::Value nulls = Parse(Ask("reportName=RPT_SMALL&columns=N&filter=(V%20in%20(1.5,-1))").body);
  ASSERT_EQ(nulls["result"]["count"].asInt(), 2);
  EXPECT_TRUE(nulls["result"]["data"][0]["N"].isNull());
  EXPECT_EQ(nulls["result"]["data"][1]["N"].asInt(), 7);

  // No columns: whole rows; "+" is no blank; a page size without a number: the first page.
  EXPECT_EQ(Parse(Ask("reportName=RPT_SMALL&filter=(T=%22x+y%22)").body)["code"].asInt(), 9201);
  // Two groups must both hold: T="x y" and V=1.5, which leaves only A.SH.
  const Json::Value page = Parse(Ask("reportName=RPT_SMALL&pageSize=2&filter=(T=%22x%20y%22)(V=1.5)").body);
  EXPECT_EQ(page["result"]["pages"].asInt(), 1);
  EXPECT_EQ(page["result"]["data"][0]["T"].asString(), "x y");
  // No filter: A, B, C and the empty object count as rows while "no row" is dropped, which gives
  // four rows and two pages of two.
  const Json::Value first = Parse(Ask("reportName=RPT_SMALL&columns=SECUCODE&pageSize=2").body);
  EXPECT_EQ(first["result"]["count"].asInt(), 4);  // three rows and the empty object
  EXPECT_EQ(first["result"]["pages"].asInt(), 2);
  EXPECT_EQ(SecuCodes(first), (std::vector<std::string>{"A.SH", "B.SZ"}));
}

// The data centre orders the rows a client asks by: a report whose fixture is in another
// order comes back sorted, and paging takes its pages from the sorted rows.
TEST_F(ReportFixture, SortsBySortColumnsBeforePaging) {
  struct Case {
    const char* what;
    std::string sort;
    std::vector<std::string> order;
  };
  // Worked for "G,D" with "1,-1": G "a" holds B (2024) and D (2025-09), so D desc gives D, B; G
  // "b" holds A, C and E, which gives C, then the tie A, E in fixture order.
  const std::vector<Case> cases = {
      {"none: the fixture's order", "sortColumns=&sortTypes=", {"A", "B", "C", "D", "E"}},
      {"a date descending, as the finance report asks", "sortTypes=-1&sortColumns=D", {"C", "D", "A", "E", "B"}},
      {"ascending without a type; equal rows keep their order", "sortColumns=D", {"B", "A", "E", "C", "D"}},
      {"numbers by value, then texts, then null and missing", "sortColumns=R&sortTypes=1", {"A", "C", "E", "B", "D"}},
      {"descending turns only the values round", "sortColumns=R&sortTypes=-1", {"C", "A", "E", "B", "D"}},
      {"two columns, each with its own type", "sortColumns=G,D&sortTypes=1,-1", {"D", "B", "C", "A", "E"}},
      {"an empty type is ascending", "sortColumns=G,D&sortTypes=-1,", {"A", "E", "C", "B", "D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SecuCodes(Parse(Ask("reportName=RPT_SORT&columns=SECUCODE&" + c.sort).body)), c.order);
  }
  // Sorted by D descending, the rows are C, D, A, E, B; page 2 of size 2 is A, E.
  const Json::Value second = Parse(Ask("reportName=RPT_SORT&columns=SECUCODE&pageNumber=2&pageSize=2&sortTypes=-1"
                                       "&sortColumns=D")
                                       .body);
  EXPECT_EQ(SecuCodes(second), (std::vector<std::string>{"A", "E"}));
}

TEST_F(ReportFixture, RefusesWhatItCannotAnswer) {
  struct Case {
    std::string query;
    int status;
  };
  // Refused are a bad or escaping reportName (400), a missing file (404), broken JSON (500), a
  // malformed filter, an unknown operator and bad paging values (400).
  const std::vector<Case> cases = {
      {"reportName=", 400},
      {"columns=SECUCODE", 400},
      {"reportName=rpt_small", 400},
      {"reportName=..%2fsecret", 400},
      {"reportName=../secret", 400},
      {"reportName=RPT.SMALL", 400},
      {"reportName=RPT_MISSING", 404},
      {"reportName=RPT_BROKEN", 500},
      {"reportName=RPT_SMALL&filter=(SECUCODE", 400},
      {"reportName=RPT_SMALL&filter=SECUCODE=%22A.SH%22", 400},
      {"reportName=RPT_SMALL&filter=(SECUCODE%20like%20%22A%22)", 400},
      {"reportName=RPT_SMALL&filter=(SECUCODE%20in%20(%22A.SH%22)", 400},
      {"reportName=RPT_SMALL&pageNumber=0&pageSize=2", 400},
      {"reportName=RPT_SMALL&pageNumber=x", 400},
      {"reportName=RPT_SMALL&pageSize=-1", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Reply reply = Ask(c.query);
    EXPECT_EQ(reply.status, c.status);
    const Json::Value answer = Parse(reply.body);
    // Every refusal, whatever its status, carries code 9501 and a non-empty message.
    EXPECT_EQ(answer["code"].asInt(), 9501);
    EXPECT_FALSE(answer["message"].asString().empty());
    // No reply may show the content of the file outside the datacentre folder.
    EXPECT_EQ(reply.body.find("SECRET"), std::string::npos);
  }
}

}  // namespace
