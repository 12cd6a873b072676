// The PK data manager's value texts and best values: each formatter's styles and missing
// values, and which stocks are best under each highlight type, over records set by the test.
#include <gtest/gtest.h>

#include <cfloat>

#include "PkDataTestSupport.h"
#include "qdlgforge/pkdata/PkReportColumns.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

using pktest::Stock;

// A visible formula item with the given id and unit; the highlight type defaults to 0, which the
// best-value test leaves without any best flag.
FormulaItem Item(int id, const QString& unit, int highLightType = 0) {
  FormulaItem item;
  item.id = id;
  item.unit = unit;
  item.highLightType = highLightType;
  item.visible = true;
  return item;
}

// Keys are codes 600000, 600001 and so on, all on market 1, taken in the order the values are
// listed.
QMap<STOCK_DEFINE, double> Values(std::initializer_list<double> values) {
  QMap<STOCK_DEFINE, double> map;
  int code = 600000;
  for (double value : values) map.insert(Stock(std::to_string(code++).c_str(), 1), value);
  return map;
}

TEST(PkValues, BestStocksByHighlightType) {
  struct Case {
    const char* name;
    std::initializer_list<double> values;
    int type;
    bool result;
    std::vector<int> best;  // indexes into the values
  };
  // Types 1, 2 and 3 pick the highest, the lowest and the lowest non-negative value, and 4 is
  // unknown. Values within 0.000001 of the best tie: under type 2, 10.00 and 10.0000005 are both
  // best. In the later case 5 and 5.0000001 tie under type 1 until 9 replaces them both.
  const Case cases[] = {
      {"a tie within 0.000001 makes both best", {10.00, 10.0000005, 12}, 2, true, {0, 1}},
      {"highest wins", {3, 7, 5}, 1, true, {1}},
      {"lowest wins", {3, 7, 5}, 2, true, {0}},
      {"three equal values: nobody", {4, 4, 4}, 1, false, {}},
      {"one value only: nobody", {4}, 1, false, {}},
      {"lowest non-negative: 0 beats negatives", {-5, -1, 0}, 3, true, {2}},
      {"only negatives: true, but nobody", {-5, -1}, 3, true, {}},
      {"a later higher value replaces earlier ties", {5, 5.0000001, 9}, 1, true, {2}},
      {"an unknown type", {1, 2}, 4, false, {}},
  };
  for (const Case& c : cases) {
    const QMap<STOCK_DEFINE, double> values = Values(c.values);
    QVector<STOCK_DEFINE> best;
    // The returned flag and the filled list are separate results: only negatives under type 3
    // still return true with nobody best.
    EXPECT_EQ(CStockPKDataManager::findBestStocks(values, c.type, best), c.result) << c.name;
    QVector<STOCK_DEFINE> expected;
    // The expected keys are looked up by position in the map's own key order, the same order the
    // manager sees.
    for (int index : c.best) expected.append(values.keys().at(index));
    EXPECT_EQ(best, expected) << c.name;
  }
}

TEST(PkValues, FormattersShowEachStyleAndDashesForMissingValues) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  CStockPKDataManager manager;
  CPkManagerState state(manager);
  // The unit of each id's item in these maps picks its style: "元" gives two decimals and 万亿
  // scaling, "%" adds a sign, and "股" scales by 10^4.
  state.m_mapQuoteFormula = {
      {10001, Item(10001, "元")}, {10002, Item(10002, "%")}, {10004, Item(10004, "元")}, {10050, Item(10050, "股")}};
  state.m_mapNormalFormula = {{10056, Item(10056, "户")}, {10057, Item(10057, "股")}, {10036, Item(10036, "")}};
  state.m_mapFinanceFormula = {{10160, Item(10160, "%")}, {10110, Item(10110, "%")}};

  STOCK_PK_QUOTE_DATA quote;
  double value = 0;
  // No trade yet: the latest price is missing, and so is a change in per cent of DBL_MAX.
  EXPECT_EQ(manager.formatQuoteValue(10001, quote, &value), "--");
  EXPECT_EQ(value, DBL_MAX);
  EXPECT_EQ(manager.formatQuoteValue(10002, quote, &value), "--");
  quote.latest = 12.345;
  quote.changePercent = -1.5;
  quote.totalMarketValue = 1.5e12;
  quote.totalShares = 9999.4;
  // 12.345 rounds to two decimals.
  EXPECT_EQ(manager.formatQuoteValue(10001, quote, &value), "12.35");
  EXPECT_EQ(manager.formatQuoteValue(10002, quote, &value), "-1.50%");
  EXPECT_DOUBLE_EQ(value, -1.5);
  // 1.5e12 yuan is 1.5 × 10^12, shown as 1.50 with 万亿.
  EXPECT_EQ(manager.formatQuoteValue(10004, quote, &value), "1.50万亿");
  EXPECT_EQ(manager.formatQuoteValue(10050, quote, &value), "9999");  // "股": whole below 10^4
  EXPECT_EQ(manager.formatQuoteValue(10003, quote, nullptr), "--");   // no board name
  EXPECT_EQ(manager.formatQuoteValue(10099, quote, &value), "--");    // not a quote item

  STOCK_PK_NORMAL_DATA normal;
  normal.holderNewest = 1234;
  normal.avgFreeShares = 25000;
  normal.peg = DBL_MAX;
  normal.popularityRank = 17;
  normal.listingDate = "1999-11-10";
  EXPECT_EQ(manager.formatNormalValue(10056, normal, &value), "1234");  // whole whatever its unit
  EXPECT_DOUBLE_EQ(value, 1234);
  // 25000 shares reach 10^4, so 25000 / 10^4 = 2.50 is shown with 万.
  EXPECT_EQ(manager.formatNormalValue(10057, normal, &value), "2.50万");
  // The peg was set to DBL_MAX above, so 10036 counts as missing even though its unit is empty.
  EXPECT_EQ(manager.formatNormalValue(10036, normal, &value), "--");
  EXPECT_EQ(manager.formatNormalValue(10015, normal, &value), "17");
  EXPECT_EQ(manager.formatNormalValue(10006, normal, &value), "1999-11-10");
  EXPECT_EQ(value, DBL_MAX);                                          // a text has no number
  EXPECT_EQ(manager.formatNormalValue(10062, normal, &value), "--");  // empty text

  STOCK_PK_FINANCE_DATA finance;
  finance.yszkyysr = 0.12345;
  finance.totaloperatereve = 2.5e8;
  // The field is scaled by ten for display: 0.12345 becomes 1.2345, and the text keeps four
  // decimals.
  EXPECT_EQ(manager.formatFinanceValue(10160, finance, &value), "1.2345%");
  EXPECT_DOUBLE_EQ(value, 1.2345);
  // 10080 is not in the finance map set here, yet it still comes out scaled to 亿: 2.5e8 / 10^8 =
  // 2.50.
  EXPECT_EQ(manager.formatFinanceValue(10080, finance, &value), "2.50亿");
  // Missing stays "--" (never "inf" from the times ten), without the percent sign.
  finance.yszkyysr = DBL_MAX;
  EXPECT_EQ(manager.formatFinanceValue(10160, finance, &value), "--");
  // 10110's field was never set, and it formats as missing too.
  EXPECT_EQ(manager.formatFinanceValue(10110, finance, &value), "--");
  EXPECT_EQ(value, DBL_MAX);
}

TEST(PkValues, BestFlagsOfOneKindFollowTheCurrentStocksAndTheHighlightSwitch) {
  TESTSUPPORT_IN_PROGRAM_COPY(pktest::Installation());
  CStockPKDataManager manager;
  CPkManagerState state(manager);
  const STOCK_DEFINE a = Stock("600000", 1), b = Stock("600036", 1), c = Stock("000001", 0);
  // Type 3 on 10036 (the peg), type 2 on 10015 (the popularity rank), and type 0 on 10006 (the
  // listing date, which is a text).
  state.m_vecVisibleFormula = {Item(10036, "", 3), Item(10015, "名", 2), Item(10006, "", 0)};
  state.m_mapQuoteFormula.clear();
  state.m_mapFinanceFormula.clear();
  state.m_mapNormalFormula.clear();
  // The normal map is filled from the visible list, so each visible id counts as a normal-kind
  // formula.
  for (const FormulaItem& item : manager.visibleFormulas()) state.m_mapNormalFormula.insert(item.id, item);
  state.m_vecCurStock.clear();  // appended: GCC misreads an initializer list of packed keys here
  state.m_vecCurStock << a << b;
  state.m_normalDataCache[a].peg = 0.8;
  state.m_normalDataCache[a].popularityRank = 3;
  state.m_normalDataCache[b].peg = 0.5;
  state.m_normalDataCache[b].popularityRank = 3;
  state.m_normalDataCache[c].peg = 0.1;  // not under comparison
  state.m_normalDataCache[c].bestFlags[10036] = 1;

  state.m_bHighLightSel = false;
  // With highlighting off, the calculation returns false before touching any flag.
  EXPECT_FALSE(manager.calcBestValues(1));
  EXPECT_EQ(state.m_normalDataCache[c].bestFlags.value(10036), 1);  // untouched while off

  state.m_bHighLightSel = true;
  EXPECT_TRUE(manager.calcBestValues(1));
  // Peg 0.5 beats 0.8 under lowest non-negative. The equal ranks of 3 give nobody, as two equal
  // values always do.
  EXPECT_EQ(state.m_normalDataCache[b].bestFlags, (QMap<int, int>{{10036, 1}}));  // the rank ties: nobody
  EXPECT_TRUE(state.m_normalDataCache[a].bestFlags.isEmpty());
  // The stale flag of c, which is not under comparison, is cleared once highlighting is on.
  EXPECT_TRUE(state.m_normalDataCache[c].bestFlags.isEmpty());
  STOCK_PK_NORMAL_DATA copy;
  EXPECT_TRUE(manager.getStockNormalData(b, copy));
  EXPECT_EQ(copy.bestFlags.value(10036), 1);
  STOCK_PK_QUOTE_DATA noQuote;
  // b has only normal data cached, so asking for its quote data fails.
  EXPECT_FALSE(manager.getStockQuoteData(b, noQuote));

  // Finance flags live in the record of the current report period only.
  state.m_mapFinanceFormula = {{10070, Item(10070, "元", 1)}};
  state.m_vecVisibleFormula = {Item(10070, "元", 1)};
  state.m_strCurReport = "2025三季报";
  state.m_financeDataCache[a]["2025三季报"].epsjb = 1.2;
  state.m_financeDataCache[a]["2024年报"].epsjb = 9;
  state.m_financeDataCache[b]["2025三季报"].epsjb = 0.7;
  // Kind 2 compares only the records of the current report period, where a's 1.2 beats b's 0.7
  // under highest.
  EXPECT_TRUE(manager.calcBestValues(2));
  EXPECT_EQ(state.m_financeDataCache[a]["2025三季报"].bestFlags.value(10070), 1);
  EXPECT_TRUE(state.m_financeDataCache[a]["2024年报"].bestFlags.isEmpty());
  EXPECT_TRUE(state.m_financeDataCache[b]["2025三季报"].bestFlags.isEmpty());
  EXPECT_EQ(manager.getFormulaKind(10070), 2);
  EXPECT_EQ(manager.getFormulaKind(10037), 0);  // computed from quotes whatever its map
  EXPECT_EQ(manager.getFormulaItem(10070).unit, "元");
  // An unknown id gives a default item, with id 0.
  EXPECT_EQ(manager.getFormulaItem(10999).id, 0);
}

}  // namespace
