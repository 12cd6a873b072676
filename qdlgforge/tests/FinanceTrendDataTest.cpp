// The finance trend chart's rules as plain functions: the request URL, reading answers (odd
// rows included), the value axis with its labels, and the mapping to pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "qdlgforge/pkelements/FinanceTrendData.h"

namespace {

// Every URL ends with this tail, whatever its codes or interval.
const QString kTail = "&pageNumber=&pageSize=&sortTypes=&sortColumns=&source=SECURITIES&client=QZ";

TEST(FinanceTrendData, RequestUrl) {
  const QString lead =
      "https://dc.test/securities/api/data/v1/get?reportName=RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE"
      "&columns=SECUCODE,TRADE_DATE,REGION_CHANGE,CLOSE_PRICE,PE_TTM,PB_MRQ&filter=(SECUCODE%20in%20";
  // Quotes, parentheses, commas and equals signs are percent-encoded, and the interval is written
  // with two digits: 1 gives "01".
  EXPECT_EQ(financeTrendUrl("https://dc.test/", {"600000.SH"}, 1),
            lead + "%28%22600000.SH%22%29%29%28INTERVAL_TYPE%3D%2201%22%29" + kTail);
  // Empty codes are skipped, and the others are joined by an encoded comma.
  EXPECT_EQ(financeTrendUrl("https://dc.test/", {"600000.SH", "", "000001.SZ"}, 3),
            lead + "%28%22600000.SH%22%2C%22000001.SZ%22%29%29%28INTERVAL_TYPE%3D%2203%22%29" + kTail);
  // Without one non-empty code, no URL is built.
  EXPECT_TRUE(financeTrendUrl("https://dc.test/", {}, 1).isEmpty());
  EXPECT_TRUE(financeTrendUrl("https://dc.test/", {""}, 1).isEmpty());
}

TEST(FinanceTrendData, ReadsRowsAndLeavesOutWhatIsNotThere) {
  const QByteArray body = R"({"result": {"data": [
    {"SECUCODE": "600000.SH", "GROUPLIST": [
      {"TRADE_DATE": "2025-02-05 00:00:00", "CLOSE_PRICE": 11.5, "PE_TTM": null, "PB_MRQ": "0.4", "REGION_CHANGE": "1.25"},
      {"TRADE_DATE": "2025-02-06 00:00:00", "CLOSE_PRICE": 11.7, "PE_TTM": 6.6, "REGION_CHANGE": -0.5},
      {"TRADE_DATE": "2025-02-06 00:00:00", "CLOSE_PRICE": 11.8, "REGION_CHANGE": null},
      {"TRADE_DATE": "bad", "CLOSE_PRICE": 1},
      {"CLOSE_PRICE": 2}]},
    {"SECUCODE": "000001.SZ", "GROUPLIST": []},
    {"SECUCODE": "", "GROUPLIST": [{"TRADE_DATE": "2025-02-05"}]},
    {"SECUCODE": "430047.BJ", "GROUPLIST": [{"TRADE_DATE": "0000-00-00"}]}]}})";
  FinanceTrendAnswer answer;
  ASSERT_TRUE(parseFinanceTrendAnswer(body, answer, nullptr));
  // Keys come out sorted. A code with an empty GROUPLIST or an empty SECUCODE is left out, but a
  // code whose rows all have bad dates stays, with an empty map.
  EXPECT_EQ(answer.keys(), (QStringList{"430047.BJ", "600000.SH"}));  // empty GROUPLIST and no code: left out
  EXPECT_TRUE(answer["430047.BJ"].isEmpty());                         // no valid date: an empty map
  const QMap<int, FinanceTrendRow> rows = answer["600000.SH"];
  // "2025-02-05 00:00:00" becomes the key 20250205; rows with a date of "bad" or with no date are
  // dropped.
  ASSERT_EQ(rows.keys(), (QList<int>{20250205, 20250206}));
  const FinanceTrendRow first = rows[20250205];
  EXPECT_EQ(first.dateText, "20250205");
  EXPECT_DOUBLE_EQ(first.closePrice, 11.5);
  EXPECT_TRUE(std::isnan(first.peTtm));  // null
  EXPECT_TRUE(std::isnan(first.pbMrq));  // text is no number
  // The region change is read from the numeric text "1.25", while the text "0.4" for PB_MRQ gives
  // NaN.
  EXPECT_DOUBLE_EQ(first.regionChange, 1.25);
  // When two rows share a date, the later one replaces the earlier.
  const FinanceTrendRow second = rows[20250206];  // the later row of the date
  EXPECT_DOUBLE_EQ(second.closePrice, 11.8);
  EXPECT_TRUE(std::isnan(second.peTtm));     // missing
  EXPECT_DOUBLE_EQ(second.regionChange, 0);  // null counts as 0
  ASSERT_TRUE(parseFinanceTrendAnswer(
      R"({"result":{"data":[{"SECUCODE":"A.SH","GROUPLIST":[{"TRADE_DATE":"2025-02-06","REGION_CHANGE":-0.5}]}]}})",
      answer, nullptr));
  EXPECT_DOUBLE_EQ(answer["A.SH"][20250206].regionChange, -0.5);  // a JSON number is read as it is

  EXPECT_DOUBLE_EQ(financeTrendSeriesValue(first, ClosePrice), 11.5);
  EXPECT_DOUBLE_EQ(financeTrendSeriesValue(first, RegionChange), 1.25);
  EXPECT_TRUE(std::isnan(financeTrendSeriesValue(first, PeTtm)));
  // A series index the function does not know gives NaN.
  EXPECT_TRUE(std::isnan(financeTrendSeriesValue(first, 7)));
}

TEST(FinanceTrendData, RefusesAnswersWithoutData) {
  // Text that is not JSON, a missing or null result, an empty data array, and data given as an
  // object are all refused with a reason, and the answer stays empty.
  for (const char* body : {"<html>busy</html>", R"({"code": 9201})", R"({"result": null})",
                           R"({"result": {"data": []}})", R"({"result": {"data": {"a": 1}}})"}) {
    SCOPED_TRACE(body);
    FinanceTrendAnswer answer;
    QString reason;
    EXPECT_FALSE(parseFinanceTrendAnswer(body, answer, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(answer.isEmpty());
  }
}

TEST(FinanceTrendData, ValueAxis) {
  struct Case {
    double min, max, step, bottom, top;
  };
  for (const Case& c :
       {Case{1.00, 1.05, 0.01, 1.00, 1.05}, Case{2.0, 2.5, 0.1, 2.0, 2.5}, Case{10, 15, 1, 10, 15},
        Case{100, 150, 10, 100, 150}, Case{1000, 1500, 100, 1000, 1500}, Case{10000, 15000, 1000, 10000, 15000},
        Case{12.34, 15.67, 1, 12, 16}, Case{-3.7, 4.2, 1, -4, 5}, Case{11.86, 11.86, 0.01, 11.86, 11.86}}) {
    SCOPED_TRACE(c.max);
    // The step is the power of ten below the span: 0.05 gives 0.01, 3.33 gives 1, and a zero span
    // gives 0.01. The ends are then rounded outwards to steps: 12.34 goes to 12 and 15.67 to 16,
    // -3.7 to -4 and 4.2 to 5.
    EXPECT_DOUBLE_EQ(financeTrendStep(std::fabs(c.max - c.min)), c.step);
    const FinanceTrendRange range = financeTrendRange(c.min, c.max);
    EXPECT_NEAR(range.min, c.bottom, 1e-9);
    EXPECT_NEAR(range.max, c.top, 1e-9);
  }
  // Far beyond any 32-bit integer count of steps, the ends stay sound.
  const FinanceTrendRange huge = financeTrendRange(0, 1e13);
  EXPECT_DOUBLE_EQ(huge.min, 0);
  EXPECT_DOUBLE_EQ(huge.max, 1e13);

  // Values below 10 in size get one decimal, larger ones none; 9.96 rounds to "10.0" because the
  // decimals are chosen before rounding.
  EXPECT_EQ(financeTrendLabel(9.96), "10.0");
  EXPECT_EQ(financeTrendLabel(-2.34), "-2.3");
  EXPECT_EQ(financeTrendLabel(10), "10");
  EXPECT_EQ(financeTrendLabel(12.4), "12");
  EXPECT_EQ(financeTrendLabel(1e13), "10000000000000");

  // The labels of one axis differ: as many more decimals for all as that takes.
  struct Axis {
    double min, max;
    QStringList labels;
  } axes[] = {
      {0, 300, {"0.0", "60", "120", "180", "240", "300"}},
      {12, 16, {"12.0", "12.8", "13.6", "14.4", "15.2", "16.0"}},
      {0, 0.05, {"0.00", "0.01", "0.02", "0.03", "0.04", "0.05"}},
      {-10, 0, {"-10", "-8.0", "-6.0", "-4.0", "-2.0", "0.0"}},
      {12.3, 12.3, {"12", "12", "12", "12", "12", "12"}},  // a flat axis: equal by nature
  };
  // Six evenly spaced labels run from min to max. For 12 to 16 the plain form gives 12, 13, 14,
  // 14, ..., with a repeat, so every label gets one more decimal; a flat axis can never differ and
  // keeps the plain form.
  for (const Axis& axis : axes) EXPECT_EQ(financeTrendLabels(axis.min, axis.max), axis.labels) << axis.min;
}

TEST(FinanceTrendData, DatesAndPixels) {
  // Only an eight-digit date is formatted; seven digits or a negative value give "-".
  EXPECT_EQ(formatTradeDate(20250205), "2025-02-05");
  EXPECT_EQ(formatTradeDate(2025020), "-");
  EXPECT_EQ(formatTradeDate(-1), "-");

  const QRect plot(50, 10, 400, 200);         // right 449, bottom 209
  // The plot is cut into one slot per date and each point sits at its slot's centre: 4 dates give
  // 100-pixel slots with centres at 100 and 400, and a single date sits at 50 + 200 = 250.
  EXPECT_EQ(financeTrendX(0, 1, plot), 250);  // one date: the middle
  EXPECT_EQ(financeTrendX(0, 4, plot), 100);
  EXPECT_EQ(financeTrendX(3, 4, plot), 400);
  // y = bottom - (v - min) / (max - min) × height: the minimum lands on 209 and the maximum on 209
  // - 200 = 9, and a flat range uses half the height, 109.
  EXPECT_EQ(financeTrendY(10, 10, 20, plot), 209);
  EXPECT_EQ(financeTrendY(20, 10, 20, plot), 9);
  EXPECT_EQ(financeTrendY(11.86, 11.86, 11.86, plot), 109);  // a flat range: the middle height
  // The index is (x - left) / slot width: 449 gives 399 / 100 = 3. Points past the right edge stay
  // on the last index, and zero dates give -1.
  EXPECT_EQ(financeTrendIndexAt(50, 4, plot), 0);            // the left edge
  EXPECT_EQ(financeTrendIndexAt(449, 4, plot), 3);
  EXPECT_EQ(financeTrendIndexAt(600, 4, plot), 3);
  EXPECT_EQ(financeTrendIndexAt(100, 0, plot), -1);
}

}  // namespace
