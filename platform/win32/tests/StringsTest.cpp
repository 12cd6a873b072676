/*
 * Checks the wide-string calls of the Windows layer against their Windows behaviour. Number
 * parsing reads blanks, a sign and leading digits, stops at the first other character and clamps
 * at each type's limits. The bounds-checked copy and append calls empty a destination that is too
 * small unless asked to truncate. Case-insensitive comparison, search and case conversion fold
 * Latin letters beyond ASCII.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/win32.h"

namespace {

TEST(Strings, WtoiReadsBlanksSignAndLeadingDigitsAndClampsOnOverflow) {
  // Each row gives one text and the value expected from _wtoi, _wtol and _wtoi64. The first two
  // clamp to the 32-bit limits, so "3000000000" gives INT_MAX from both while _wtoi64 reads it
  // exactly. Only a value past the 64-bit range clamps _wtoi64.
  struct {
    const wchar_t* text;
    long long asInt, asLong, asInt64;
  } cases[] = {
      {L"  42abc", 42, 42, 42},
      {L"-17", -17, -17, -17},
      {L"+5", 5, 5, 5},
      {L"abc", 0, 0, 0},
      {L"", 0, 0, 0},
      {L"0x1A", 0, 0, 0},
      {L"3000000000", INT_MAX, INT32_MAX, 3000000000LL},
      {L"-3000000000", INT_MIN, INT32_MIN, -3000000000LL},
      {L"9223372036854775808", INT_MAX, INT32_MAX, LLONG_MAX},
      {L"-9223372036854775808", INT_MIN, INT32_MIN, LLONG_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_wtoi(c.text), c.asInt) << c.text;
    EXPECT_EQ(_wtol(c.text), c.asLong) << c.text;
    EXPECT_EQ(_wtoi64(c.text), c.asInt64) << c.text;
  }
  wchar_t* end = nullptr;
  // Base 16 accepts the 0x prefix, so "0x1F" reads as 31 and end is left at the first character
  // that is no hex digit.
  EXPECT_EQ(_wcstoi64(L"0x1Fz", &end, 16), 31);
  EXPECT_EQ(*end, L'z');
  EXPECT_EQ(_wcstoui64(L"18446744073709551615", nullptr, 10), ULLONG_MAX);
}

TEST(Strings, SafeCopiesEmptyTheDestinationWhenItIsTooSmallUnlessAskedToTruncate) {
  // Four characters hold at most three plus the terminator, the limit each row tests against.
  wchar_t small[4];
  struct {
    const char* what;
    errno_t result;
    std::wstring expected;
    std::function<errno_t()> run;
    // clang-format off
  } cases[] = {
      {"fits", 0, L"abc", [&] { return wcscpy_s(small, L"abc"); }},
      {"too long", ERANGE, L"", [&] { return wcscpy_s(small, L"abcd"); }},
      {"null source", EINVAL, L"", [&] { return wcscpy_s(small, nullptr); }},
      {"count limits", 0, L"ab", [&] { return wcsncpy_s(small, L"abcdef", 2); }},
      {"count too big", ERANGE, L"", [&] { return wcsncpy_s(small, L"abcdef", 5); }},
      {"truncate", STRUNCATE, L"abc", [&] { return wcsncpy_s(small, L"abcdef", _TRUNCATE); }},
      {"append fits", 0, L"abc", [&] { wcscpy_s(small, L"a"); return wcscat_s(small, L"bc"); }},
      {"append too long", ERANGE, L"", [&] { wcscpy_s(small, L"ab"); return wcscat_s(small, L"cd"); }},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Refilled with '#' before each row, so an empty expected result shows the call wrote a
    // terminator at the start instead of leaving earlier text.
    wmemset(small, L'#', 4);
    EXPECT_EQ(c.run(), c.result) << c.what;
    EXPECT_EQ(std::wstring(small), c.expected) << c.what;
  }
  EXPECT_EQ(wcscpy_s(nullptr, 4, L"a"), EINVAL);
}

TEST(Strings, CaseInsensitiveComparesFoldLatinLettersAndOrderByLowerCase) {
  EXPECT_EQ(_wcsicmp(L"Stra\u00C4e", L"stra\u00E4E"), 0);
  EXPECT_LT(_wcsicmp(L"apple", L"BANANA"), 0);
  EXPECT_LT(_wcsicmp(L"_", L"A"), 0);  // lower-case "a" sorts after "_"
  EXPECT_EQ(_wcsnicmp(L"ABCdef", L"abcXYZ", 3), 0);
  EXPECT_NE(_wcsnicmp(L"ABCdef", L"abcXYZ", 4), 0);
  EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
  const wchar_t* hay = L"Hello W\u00D6rld";
  EXPECT_EQ(StrStrIW(hay, L"w\u00F6RLD"), hay + 6);
  EXPECT_EQ(StrStrIW(hay, L"absent"), nullptr);
  wchar_t text[] = L"Mixed \u00E4\u00F6\u00FC";
  EXPECT_EQ(_wcsupr_s(text, 11), 0);
  EXPECT_STREQ(text, L"MIXED \u00C4\u00D6\u00DC");
  EXPECT_EQ(_wcslwr_s(text, 11), 0);
  EXPECT_STREQ(text, L"mixed \u00E4\u00F6\u00FC");
  wchar_t digits[8];
  EXPECT_EQ(_itow_s(-255, digits, 8, 10), 0);
  EXPECT_STREQ(digits, L"-255");
  EXPECT_EQ(_itow_s(255, digits, 8, 16), 0);
  EXPECT_STREQ(digits, L"ff");
  // Eleven digits, a terminator and no room for either in eight characters, so the conversion
  // reports ERANGE.
  EXPECT_EQ(_i64tow_s(12345678901LL, digits, 8, 10), ERANGE);
}

}  // namespace
