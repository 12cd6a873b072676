// CTime keeps MFC's rules: a count of seconds since 1970 UTC whose fields are local time.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/mfc.h"
#include "testsupport/ScopedEnv.h"

namespace {

TEST(CTimeFields, AreTheMachinesLocalTimeOfTheSameSecond) {
  // A count of seconds since 1970 UTC.
  const CTime mayFirstHalfPastMidnightUtc(1746059400);  // 2025-05-01 00:30:00 UTC
  {
    // In the POSIX TZ form the sign is inverted: CST-8 is eight hours ahead of UTC, so 00:30 UTC
    // reads 08:30 local.
    testsupport::CScopedTimeZone beijing("CST-8");
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetYear(), 2025);
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetMonth(), 5);
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetDay(), 1);
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetHour(), 8);
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetMinute(), 30);
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetSecond(), 0);
  }
  {
    // EST5 is five hours behind UTC, so 00:30 UTC reads 19:30 on the day before.
    testsupport::CScopedTimeZone westOfUtc("EST5");  // still April there
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetMonth(), 4);
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetDay(), 30);
    EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetHour(), 19);
    struct tm fields;
    ASSERT_EQ(mayFirstHalfPastMidnightUtc.GetLocalTm(&fields), &fields);
    // tm_year counts from 1900 and tm_mon from zero, so 3 is the month that GetMonth reports as 4.
    EXPECT_EQ(fields.tm_year, 125);
    EXPECT_EQ(fields.tm_mon, 3);
  }
  // Changing the zone never alters the stored seconds.
  EXPECT_EQ(mayFirstHalfPastMidnightUtc.GetTime(), 1746059400);
  EXPECT_EQ(CTime().GetTime(), 0);
}

TEST(CTimeFields, AreZeroWhenTheTimeCannotBeConverted) {
  testsupport::CScopedTimeZone beijing("CST-8");
  // GetTime still hands back the raw count while every field getter gives 0.
  const __time64_t unconvertible[] = {-1, -86400, 32535215999LL + 1};  // before 1970, after 3000
  for (__time64_t seconds : unconvertible) {
    const CTime time(seconds);
    EXPECT_EQ(time.GetTime(), seconds);
    struct tm fields;
    EXPECT_EQ(time.GetLocalTm(&fields), nullptr);
    EXPECT_EQ(time.GetYear(), 0);
    EXPECT_EQ(time.GetMonth(), 0);
    EXPECT_EQ(time.GetDay(), 0);
    EXPECT_EQ(time.GetHour(), 0);
    EXPECT_EQ(time.GetMinute(), 0);
    EXPECT_EQ(time.GetSecond(), 0);
  }
  // Second 0 under CST-8 is 08:00 local.
  EXPECT_EQ(CTime(0).GetHour(), 8);  // the first second is convertible
}

}  // namespace
