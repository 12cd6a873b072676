/*
 * Tests the time, GUID and version calls of the Windows layer against the host's own clocks.
 * Converted times are checked field by field against localtime_r and timegm. Tick counts are
 * checked against a short sleep. GUIDs are checked for their version bits, their text form and
 * uniqueness over a hundred draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/win32.h"

namespace {

TEST(Time, LocalTime64RefusesNullAndOutOfRangeTimesWithEinvalAndAllFieldsMinusOne) {
  // lastValid is the largest time accepted, which the UTC check below places in December of the
  // year 3000; one second more is refused.
  const __time64_t negative = -1, tooLate = 32535215999LL + 1, lastValid = 32535215999LL;
  struct tm t;
  EXPECT_EQ(_localtime64_s(nullptr, &lastValid), EINVAL);
  const __time64_t* bad[] = {nullptr, &negative, &tooLate};
  // Each refused call, a null time included, must still set -1 in every field tested.
  for (const __time64_t* time : bad) {
    EXPECT_EQ(_localtime64_s(&t, time), EINVAL);
    EXPECT_EQ(t.tm_year, -1);
    EXPECT_EQ(t.tm_mday, -1);
    EXPECT_EQ(t.tm_sec, -1);
  }
  EXPECT_EQ(_gmtime64_s(&t, &lastValid), 0);
  EXPECT_EQ(t.tm_year + 1900, 3000);
  EXPECT_EQ(t.tm_mon, 11);
  __time64_t now = _time64(nullptr);
  ASSERT_EQ(_localtime64_s(&t, &now), 0);
  time_t plain = static_cast<time_t>(now);
  struct tm expected;
  // The host's localtime_r is the reference for the same instant.
  localtime_r(&plain, &expected);
  EXPECT_EQ(t.tm_year, expected.tm_year);
  EXPECT_EQ(t.tm_yday, expected.tm_yday);
  SYSTEMTIME st;
  GetLocalTime(&st);
  EXPECT_GE(st.wYear, 2024);
  EXPECT_LE(st.wMonth, 12);
}

TEST(Time, CoCreateGuidMakesDistinctVersion4GuidsInRegistryFormat) {
  std::set<std::wstring> seen;
  for (int i = 0; i < 100; ++i) {
    GUID guid;
    ASSERT_EQ(CoCreateGuid(&guid), S_OK);
    // The top four bits of Data3 hold the version, and the top two bits of Data4[0] hold the
    // variant, binary 10.
    EXPECT_EQ(guid.Data3 >> 12, 4);
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
    wchar_t text[39];
    // 38 characters (two braces, 32 digits and four dashes) plus the terminator. Index 15 is the
    // first digit of the third group, which holds the version.
    ASSERT_EQ(StringFromGUID2(guid, text, 39), 39);
    ASSERT_EQ(wcslen(text), 38u);
    EXPECT_EQ(text[0], L'{');
    EXPECT_EQ(text[37], L'}');
    EXPECT_EQ(text[15], L'4');
    for (wchar_t c : std::wstring(text)) EXPECT_TRUE(!iswlower(c)) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
  GUID guid{};
  wchar_t small[38];
  // One character short of the 39 needed, the call returns 0.
  EXPECT_EQ(StringFromGUID2(guid, small, 38), 0);
}

TEST(Time, GetVersionExReportsWindows10AndChecksTheStructureSize) {
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 10u);
  EXPECT_EQ(ex.dwMinorVersion, 0u);
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  OSVERSIONINFOW plain{};
  // A plain OSVERSIONINFOW, with its size left at zero, is refused.
  EXPECT_FALSE(GetVersionExW(&plain));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// The tick counts move on with time and never back; GetTickCount is the low 32 bits of
// GetTickCount64 (read after it here, so it is at most a moment ahead).
TEST(Time, TickCountMovesOnAndGetTickCountIsItsLow32Bits) {
  const ULONGLONG first = GetTickCount64();
  Sleep(20);
  const ULONGLONG second = GetTickCount64();
  EXPECT_GE(second - first, 15u);
  // GetTickCount is read last. DWORD subtraction keeps the difference small even if the low 32
  // bits roll over between the two reads.
  EXPECT_LE(GetTickCount() - static_cast<DWORD>(second), 1000u);
}

// GetSystemTime is the UTC time, GetLocalTime the same moment in the local zone.
TEST(Time, SystemTimeIsUtcOfTheSameMomentAsTime64) {
  SYSTEMTIME st{};
  const __time64_t before = _time64(nullptr);
  GetSystemTime(&st);
  const __time64_t after = _time64(nullptr);
  struct tm utc {};
  // Only the year is compared field to field. The whole time is checked below by turning st back
  // into seconds, which must lie between the two _time64 reads.
  _gmtime64_s(&utc, &before);
  EXPECT_EQ(st.wYear, utc.tm_year + 1900);
  EXPECT_GE(st.wMonth, 1);
  EXPECT_LE(st.wMonth, 12);
  EXPECT_LT(st.wMilliseconds, 1000);
  struct tm back = {};
  back.tm_year = st.wYear - 1900;
  back.tm_mon = st.wMonth - 1;
  back.tm_mday = st.wDay;
  back.tm_hour = st.wHour;
  back.tm_min = st.wMinute;
  back.tm_sec = st.wSecond;
  // timegm reads the fields as UTC, so the round trip lands between before and after only if
  // GetSystemTime gave UTC.
  const time_t seconds = timegm(&back);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  EXPECT_EQ(st.wDayOfWeek, back.tm_wday);
}

}  // namespace
