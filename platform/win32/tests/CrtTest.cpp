// The C runtime's narrow and counting calls and the shell's string calls, as Windows answers
// them: safe copies that empty or cut, the formatter's counting and cutting forms, and the
// comparisons that read a null text as an empty one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <functional>
#include <string>

#include "platform/win32.h"

namespace {

TEST(Crt, NarrowSafeCopiesEmptyTheDestinationWhenItIsTooSmallUnlessAskedToTruncate) {
  char small[4];
  struct {
    const char* what;
    errno_t result;
    std::string expected;
    std::function<errno_t()> run;
  } cases[] = {
      {"copy fits", 0, "abc", [&] { return strcpy_s(small, "abc"); }},
      {"copy too long", ERANGE, "", [&] { return strcpy_s(small, "abcd"); }},
      {"count limits", 0, "ab", [&] { return strncpy_s(small, 4, "abcdef", 2); }},
      {"count too big", ERANGE, "", [&] { return strncpy_s(small, 4, "abcdef", 4); }},
      {"truncate", STRUNCATE, "abc", [&] { return strncpy_s(small, 4, "abcdef", _TRUNCATE); }},
      {"append fits", 0, "abc",
       [&] {
         strcpy_s(small, "a");
         return strcat_s(small, "bc");
       }},
      {"append too long", ERANGE, "",
       [&] {
         strcpy_s(small, "ab");
         return strcat_s(small, "cd");
       }},
      {"append to an unterminated buffer", EINVAL, "", [&] { return strcat_s(small, "a"); }},
      {"null source", EINVAL, "", [&] { return strcpy_s(small, nullptr); }},
  };
  for (const auto& c : cases) {
    std::fill(small, small + 4, '#');
    EXPECT_EQ(c.run(), c.result) << c.what;
    EXPECT_EQ(std::string(small, strnlen(small, 4)), c.expected) << c.what;
  }
  wchar_t wide[5] = L"ab";
  EXPECT_EQ(wcsncat_s(wide, 5, L"cdef", 1), 0);
  EXPECT_STREQ(wide, L"abc");
  EXPECT_EQ(wcsncat_s(wide, 5, L"defg", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(wide, L"abcd");
  EXPECT_EQ(wcsncat_s(wide, 5, L"e", 1), ERANGE);
  EXPECT_STREQ(wide, L"");
}

TEST(Crt, NumbersAndCaseReadAndWriteAsTheCrtDoes) {
  EXPECT_EQ(_atoi64("  -9223372036854775808x"), LLONG_MIN);
  EXPECT_EQ(_atoi64("99999999999999999999"), LLONG_MAX);  // out of range: the limit
  EXPECT_EQ(_atoi64("x1"), 0);
  EXPECT_EQ(_atoi64(nullptr), 0);
  wchar_t digits[21];
  EXPECT_EQ(_ui64tow_s(ULLONG_MAX, digits, 21, 10), 0);
  EXPECT_STREQ(digits, L"18446744073709551615");
  EXPECT_EQ(_ui64tow_s(ULLONG_MAX, digits, 21, 16), 0);
  EXPECT_STREQ(digits, L"ffffffffffffffff");
  EXPECT_EQ(_ui64tow_s(ULLONG_MAX, digits, 20, 10), ERANGE);  // no room for the terminator
  EXPECT_STREQ(digits, L"");
  EXPECT_EQ(_ui64tow_s(1, digits, 21, 37), EINVAL);

  wchar_t text[] = L"Stra\u00DFe \u00C4";
  EXPECT_EQ(_wcslwr(text), text);
  EXPECT_STREQ(text, L"stra\u00DFe \u00E4");
  EXPECT_EQ(_wcsupr(text), text);
  EXPECT_STREQ(text, L"STRA\u00DFE \u00C4");
  EXPECT_EQ(_wcslwr(nullptr), nullptr);
  EXPECT_EQ(_strnicmp("ABCdef", "abcXYZ", 3), 0);
  EXPECT_LT(_strnicmp("ABCdef", "abcXYZ", 4), 0);
  EXPECT_EQ(_strnicmp("a", "b", 0), 0);
}

TEST(Crt, ShellComparisonsReadANullTextAsEmpty) {
  EXPECT_EQ(lstrlenW(L"\u9752\u5DDD"), 2);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_LT(lstrcmpW(L"Apple", L"apple"), 0);  // with case: "A" before "a"
  EXPECT_EQ(lstrcmpW(nullptr, L""), 0);
  EXPECT_EQ(lstrcmpiW(L"Apple", L"aPPLE"), 0);
  EXPECT_GT(lstrcmpiW(L"b", nullptr), 0);
  EXPECT_EQ(StrCmpIW(L"\u00C4bc", L"\u00E4BC"), 0);
  const wchar_t* hay = L"Quotes quotes";
  EXPECT_EQ(StrStrW(hay, L"quotes"), hay + 7);  // with case
  EXPECT_EQ(StrStrW(hay, L"QUOTES"), nullptr);
  EXPECT_EQ(StrStrW(nullptr, L"q"), nullptr);
}

// The va_list forms, called as the suite's own wrappers call them.
int Narrow(char* buffer, size_t size, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = count == 0 ? vsprintf_s(buffer, size, format, args) : _vsnprintf_s(buffer, size, count, format, args);
  va_end(args);
  return n;
}

int Wide(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n;
  if (!buffer) n = _vscwprintf(format, args);
  else if (size == 0) n = _vsnwprintf(buffer, count, format, args);
  else if (count == 0) n = vswprintf_s(buffer, size, format, args);
  else n = _vsnwprintf_s(buffer, size, count, format, args);
  va_end(args);
  return n;
}

TEST(Crt, FormattingCountsCutsOrEmptiesByTheCallsRules) {
  char narrow[6];
  EXPECT_EQ(Narrow(narrow, 6, 0, "%d-%s", 12, "ab"), 5);
  EXPECT_STREQ(narrow, "12-ab");
  EXPECT_EQ(Narrow(narrow, 6, 0, "%d-%s", 123, "ab"), -1);  // no room for the terminator
  EXPECT_STREQ(narrow, "");
  EXPECT_EQ(Narrow(narrow, 6, _TRUNCATE, "%s", "abcdefgh"), -1);
  EXPECT_STREQ(narrow, "abcde");
  EXPECT_EQ(Narrow(narrow, 6, 3, "%s", "abcdefgh"), -1);  // at most three characters
  EXPECT_STREQ(narrow, "abc");
  EXPECT_EQ(_snprintf_s(narrow, 6, _TRUNCATE, "%I64d", 12345LL), 5);
  EXPECT_STREQ(narrow, "12345");

  wchar_t wide[6];
  EXPECT_EQ(Wide(nullptr, 0, 0, L"%s=%d", L"\u9752", 42), 4);         // the length it would have
  EXPECT_EQ(Wide(wide, 6, 0, L"%S", "\xE9\x9D\x92\xE5\xB7\x9D"), 2);  // %S: narrow UTF-8 in a wide format
  EXPECT_STREQ(wide, L"\u9752\u5DDD");
  EXPECT_EQ(Wide(wide, 6, 0, L"%s", L"abcdef"), -1);
  EXPECT_STREQ(wide, L"");
  EXPECT_EQ(Wide(wide, 6, 2, L"%s", L"abcdef"), -1);
  EXPECT_STREQ(wide, L"ab");
  // The older call: no terminator when the text fills the count, -1 when it cut.
  std::fill(wide, wide + 6, L'#');
  EXPECT_EQ(Wide(wide, 0, 3, L"%s", L"abc"), 3);
  EXPECT_EQ(std::wstring(wide, 4), L"abc#");
  EXPECT_EQ(Wide(wide, 0, 3, L"%s", L"abcd"), -1);
  EXPECT_EQ(std::wstring(wide, 4), L"abc#");
}

}  // namespace
