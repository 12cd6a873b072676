// The report-period rule: the seven periods offered and the one preselected for a server time,
// read in the machine's local time zone (set per test through TZ).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <ctime>

#include "qdlgforge/pklist/PkReportPeriods.h"
#include "testsupport/ScopedEnv.h"

namespace {

// Parses a time with its own UTC offset, so the resulting epoch seconds are the same whatever zone
// the test has set.
qint64 secondsAt(const char* isoWithOffset) {
  return QDateTime::fromString(QString::fromLatin1(isoWithOffset), Qt::ISODate).toSecsSinceEpoch();
}

QStringList split(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }

// Each expected list starts at the newest offered period and steps back one report per entry,
// seven in all.
const char* const kFromFirstQuarter = "2025一季报 2024年报 2024三季报 2024中报 2024一季报 2023年报 2023三季报";
const char* const kFromInterim = "2025中报 2025一季报 2024年报 2024三季报 2024中报 2024一季报 2023年报";
const char* const kFromThirdQuarter = "2025三季报 2025中报 2025一季报 2024年报 2024三季报 2024中报 2024一季报";

// One server time, its expected space-separated period list, and the period expected to be
// preselected.
struct PeriodCase {
  const char* time;
  const char* periods;
  const char* preselected;
};

// Per these cases the preselection moves on 1 May, 1 September and 1 November; "1999年报" is not
// among the offered periods and the expected choice never depends on it.
TEST(PkReportPeriods, ServerDatesAtUtcPlusEightGiveTheListAndThePublishedPeriod) {
  // POSIX TZ "CST-8" means eight hours east of UTC, so each "+08:00" time is also the local
  // wall-clock time.
  testsupport::CScopedTimeZone zone("CST-8");
  const PeriodCase cases[] = {
      {"2025-03-15T10:00:00+08:00", kFromFirstQuarter, "2024三季报"},
      {"2025-05-01T00:00:00+08:00", kFromFirstQuarter, "2024年报"},
      {"2025-06-30T23:59:59+08:00", kFromFirstQuarter, "2024年报"},
      {"2025-07-01T00:00:00+08:00", kFromInterim, "2024年报"},
      {"2025-08-31T23:59:59+08:00", kFromInterim, "2024年报"},
      {"2025-09-01T00:00:00+08:00", kFromInterim, "2025中报"},
      {"2025-10-31T12:00:00+08:00", kFromThirdQuarter, "2025中报"},
      {"2025-11-01T00:00:00+08:00", kFromThirdQuarter, "2025三季报"},
      {"2025-12-31T23:59:59+08:00", kFromThirdQuarter, "2025三季报"},
  };
  for (const PeriodCase& c : cases) {
    PkReportPeriodChoice choice;
    ASSERT_TRUE(pkReportPeriodsAt(secondsAt(c.time), QStringLiteral("1999年报"), choice)) << c.time;
    EXPECT_EQ(choice.periods, split(c.periods)) << c.time;
    EXPECT_EQ(choice.preselected, QString::fromUtf8(c.preselected)) << c.time;
  }
}

TEST(PkReportPeriods, MonthFollowsTheLocalZoneNotUtc) {
  // 00:30 UTC on 1 May is 19:30 on 30 April under EST5 (UTC-5) but 08:30 on 1 May under CST-8.
  const qint64 justAfterMidnightUtc = secondsAt("2025-05-01T00:30:00Z");
  PkReportPeriodChoice west;
  {
    testsupport::CScopedTimeZone zone("EST5");  // still 30 April in the evening
    ASSERT_TRUE(pkReportPeriodsAt(justAfterMidnightUtc, QString(), west));
  }
  EXPECT_EQ(west.preselected, QStringLiteral("2024三季报"));
  PkReportPeriodChoice east;
  {
    testsupport::CScopedTimeZone zone("CST-8");
    ASSERT_TRUE(pkReportPeriodsAt(justAfterMidnightUtc, QString(), east));
  }
  EXPECT_EQ(east.preselected, QStringLiteral("2024年报"));
  // Only the preselection crosses the 1 May boundary; the offered list is the same in both zones.
  EXPECT_EQ(west.periods, east.periods);
}

TEST(PkReportPeriods, NoTimeChangesNothing) {
  testsupport::CScopedTimeZone zone("CST-8");
  // Zero and negative times make the call return false and leave the caller's choice exactly as it
  // was.
  for (qint64 time : {qint64(0), qint64(-1), qint64(-86400)}) {
    PkReportPeriodChoice choice{{QStringLiteral("kept")}, QStringLiteral("kept")};
    EXPECT_FALSE(pkReportPeriodsAt(time, QStringLiteral("2024年报"), choice)) << time;
    EXPECT_EQ(choice.periods, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(choice.preselected, QStringLiteral("kept"));
  }
}

}  // namespace
