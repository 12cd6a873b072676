/*
 * Checks the Windows-style printf family: win32::FormatW and win32::FormatA, and the secure and
 * counting CRT calls such as swprintf_s, _snwprintf_s, _snwprintf and _scwprintf. Each table row
 * pairs an expected text with a lambda that makes the call, and one loop compares them, so adding
 * a case means adding a row. Buffer rows write into a 16-character buffer prefilled with '#', so a
 * missing terminator or a stray write shows in the result. Huge widths and precisions must fail,
 * truncate or count without the text being built. Floating-point output is compared with the host
 * C library's snprintf.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/win32.h"

namespace {

// A table row holds the text the call must produce and a lambda that makes the call, so each row
// passes its own argument types to the varargs function.
struct FormatCase {
  std::wstring expected;
  std::function<std::wstring()> format;
};

// In FormatW, %s, %ls and %ws take wide strings, while %S and %hs take narrow ones that are
// converted to the wide text the row expects; %c is wide and %C narrow. Width and precision count
// characters of the converted text, a null pointer of either kind prints "(null)", and %% prints
// one percent sign.
TEST(Format, WideFormatsTakeWideSAndNarrowCapitalSAsOnWindows) {
  const FormatCase cases[] = {
      {L"wide", [] { return win32::FormatW(L"%s", L"wide"); }},
      {L"narrow", [] { return win32::FormatW(L"%S", "narrow"); }},
      {L"\u6570\u636E", [] { return win32::FormatW(L"%S", "\xE6\x95\xB0\xE6\x8D\xAE"); }},
      {L"a b c", [] { return win32::FormatW(L"%hs %ls %ws", "a", L"b", L"c"); }},
      {L"x y", [] { return win32::FormatW(L"%c %C", L'x', 'y'); }},
      {L"\u503C", [] { return win32::FormatW(L"%c", static_cast<wchar_t>(0x503C)); }},
      {L"   ab|cd   |", [] { return win32::FormatW(L"%5s|%-5s|", L"ab", L"cd"); }},
      {L"ab|abc", [] { return win32::FormatW(L"%.2s|%.*s", L"abcdef", 3, L"abcdef"); }},
      {L"(null) (null)",
       [] { return win32::FormatW(L"%s %S", static_cast<wchar_t*>(nullptr), static_cast<char*>(nullptr)); }},
      {L"100%", [] { return win32::FormatW(L"100%%"); }},
      {L"\u6570\u636E|",
       [] {
         // The literal is split so that abc is not read as more hex digits of the last escape. The
         // six narrow bytes convert to the two expected wide characters, so %.2S keeps exactly
         // those and drops abc: the precision counts converted characters, not bytes.
         return win32::FormatW(L"%.2S|",
                               "\xE6\x95\xB0\xE6\x8D\xAE"
                               "abc");
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.format(), c.expected);
  // FormatA reverses the rule: %s is narrow, while %S and %C take wide text and write it as the
  // narrow bytes expected.
  EXPECT_EQ(win32::FormatA("%s|%S|%C", "n", L"\u5BBD", L'\u503C'), "n|\xE5\xAE\xBD|\xE5\x80\xBC");
}

// Worked cases: %hd of 70000 wraps to 70000 - 65536 = 4464, %hu of -1 gives 65535, and %hhd of 255
// gives -1. %05.3d ignores the 0 flag because a precision is given, so 7 prints as two blanks and
// 007. %.0d of 0 prints nothing, and a width of -4 taken from * left-justifies in 4 characters.
TEST(Format, IntegerLengthsFollowWindowsSizesLong32AndI64) {
  // Under Windows sizes the l length reads these 32-bit LONG and DWORD values, so the all-ones
  // DWORD prints as 4294967295.
  const LONG negative = -5;
  const DWORD all = 0xFFFFFFFFu;
  // clang-format off
  const FormatCase cases[] = {
      {L"-5 7 4294967295", [] { return win32::FormatW(L"%d %i %u", -5, 7, 4294967295u); }},
      {L"-5 4294967295", [&] { return win32::FormatW(L"%ld %lu", negative, all); }},
      {L"-9223372036854775808", [] { return win32::FormatW(L"%I64d", INT64_MIN); }},
      {L"18446744073709551615 ffffffffffffffff",
       [] { return win32::FormatW(L"%I64u %llx", UINT64_MAX, static_cast<unsigned long long>(UINT64_MAX)); }},
      {L"-1 123 456 789", [] { return win32::FormatW(L"%I32d %Iu %zu %lld", -1, size_t{123}, size_t{456}, 789LL); }},
      {L"4464 65535 -1", [] { return win32::FormatW(L"%hd %hu %hhd", 70000, -1, 255); }},
      {L"ff FF 0xff 0XFF 377 0377 0", [] { return win32::FormatW(L"%x %X %#x %#X %o %#o %#x", 255, 255, 255, 255, 255, 255, 0); }},
      {L"+5  5", [] { return win32::FormatW(L"%+d % d", 5, 5); }},
      {L"-0042|42   |007||  007|  007", [] { return win32::FormatW(L"%05d|%-5d|%.3d|%.0d|%5.3d|%05.3d", -42, 42, 7, 0, 7, 7); }},
      {L"   7|8  |7   ", [] { return win32::FormatW(L"%*d|%-*d|%*d", 4, 7, 3, 8, -4, 7); }},
      {L"0000000000001234", [] { return win32::FormatW(L"%p", reinterpret_cast<void*>(0x1234)); }},
      {L"databk_20240131235901",
       [] { return win32::FormatW(L"databk_%04d%02d%02d%02d%02d%02d", 2024, 1, 31, 23, 59, 1); }},
      {L"0003.142 1.234568e+04 0.0001 1E-10 2.50",
       [] { return win32::FormatW(L"%08.3f %e %g %G %.2f", 3.14159, 12345.678, 0.0001, 1e-10, 2.5); }},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(c.format(), c.expected);
}

// A bounded-write case holds a label for failure messages, the return value expected, and the
// buffer text expected up to its first terminator.
struct BufferCase {
  const char* what;
  int result;
  std::wstring content;
  std::function<int(wchar_t*)> run;  // into a buffer of 16
};

// Each safe call either fits, truncates under _TRUNCATE or a count, or returns -1 with the buffer
// emptied.
TEST(Format, BufferOverflowFollowsTheSafeCrtOutcomes) {
  const BufferCase cases[] = {
      {"swprintf_s fits", 4, L"abcd", [](wchar_t* b) { return swprintf_s(b, 5, L"%s", L"abcd"); }},
      {"swprintf_s too long empties", -1, L"", [](wchar_t* b) { return swprintf_s(b, 5, L"%s", L"abcde"); }},
      {"truncate keeps what fits", -1, L"abcd",
       [](wchar_t* b) { return _snwprintf_s(b, 5, _TRUNCATE, L"%s", L"abcdef"); }},
      {"truncate not needed", 3, L"abc", [](wchar_t* b) { return _snwprintf_s(b, 5, _TRUNCATE, L"%s", L"abc"); }},
      {"count cuts", -1, L"abc", [](wchar_t* b) { return _snwprintf_s(b, 10, 3, L"%s", L"abcdef"); }},
      {"count beyond buffer empties", -1, L"", [](wchar_t* b) { return _snwprintf_s(b, 3, 5, L"%s", L"abcdef"); }},
      {"refused %n empties", -1, L"",
       [](wchar_t* b) {
         int n;
         return swprintf_s(b, 16, L"x%n", &n);
       }},
  };
  for (const auto& c : cases) {
    wchar_t buffer[16];
    // Prefilling with '#' exposes every character the call did not write. Reading the result as a
    // string needs each case to leave a terminator within the 16 characters.
    wmemset(buffer, L'#', 16);
    EXPECT_EQ(c.run(buffer), c.result) << c.what;
    EXPECT_EQ(std::wstring(buffer), c.content) << c.what;
  }
  wchar_t exact[4];
  wmemset(exact, L'#', 4);
  EXPECT_EQ(_snwprintf(exact, 3, L"%s", L"abc"), 3);  // fills the count: no terminator
  EXPECT_EQ(exact[3], L'#');
  // abcd is four characters but the count is 3, so the call returns -1.
  EXPECT_EQ(_snwprintf(exact, 3, L"%s", L"abcd"), -1);
  // This counts without writing: 12345, the bar and ab give 5 + 1 + 2 = 8.
  EXPECT_EQ(_scwprintf(L"%d|%s", 12345, L"ab"), 8);
  char narrow[4];
  // The one wide character becomes two narrow bytes, which fit the 4-byte array with the
  // terminator.
  EXPECT_EQ(sprintf_s(narrow, "%S", L"\u00E9"), 2);
  EXPECT_STREQ(narrow, "\xC3\xA9");
  // abcd plus its terminator needs 5 bytes, one more than the array holds, so the call fails and
  // leaves an empty string.
  EXPECT_EQ(sprintf_s(narrow, "%s", "abcd"), -1);
  EXPECT_STREQ(narrow, "");
  wchar_t array[8];
  // This overload takes the size 8 from the array's type, and 12-34 is 5 characters.
  EXPECT_EQ(swprintf_s(array, L"%d-%d", 12, 34), 5);
  EXPECT_STREQ(array, L"12-34");
}

// The CRT never builds more of a text than the buffer takes: "%*d" with INT_MAX into 16
// characters is refused at once, a truncating call keeps the text's real first characters,
// and a counting call reports a length past INT_MAX as -1.
TEST(Format, HugeWidthsAndPrecisionsStopAtTheBufferWithoutBuildingTheText) {
  // clang-format off
  const BufferCase cases[] = {
      {"width INT_MAX does not fit", -1, L"", [](wchar_t* b) { return swprintf_s(b, 16, L"%*d", INT_MAX, 1); }},
      {"precision INT_MAX does not fit", -1, L"", [](wchar_t* b) { return swprintf_s(b, 16, L"%.*d", INT_MAX, 1); }},
      {"float precision INT_MAX does not fit", -1, L"", [](wchar_t* b) { return swprintf_s(b, 16, L"%.*f", INT_MAX, 1.5); }},
      {"string width INT_MAX does not fit", -1, L"", [](wchar_t* b) { return swprintf_s(b, 16, L"%*s", INT_MAX, L"x"); }},
      {"truncated blanks of a width", -1, std::wstring(15, L' '),
       [](wchar_t* b) { return _snwprintf_s(b, 16, _TRUNCATE, L"%*d", INT_MAX, 1); }},
      {"truncated left-justified number", -1, L"1" + std::wstring(14, L' '),
       [](wchar_t* b) { return _snwprintf_s(b, 16, _TRUNCATE, L"%-*d", INT_MAX, 1); }},
      {"truncated zero padding after the sign", -1, L"-" + std::wstring(14, L'0'),
       [](wchar_t* b) { return _snwprintf_s(b, 16, _TRUNCATE, L"%0*d", INT_MAX, -5); }},
      {"truncated float digits", -1, L"1.5000000000000",
       [](wchar_t* b) { return _snwprintf_s(b, 16, _TRUNCATE, L"%.*f", INT_MAX, 1.5); }},
      {"count cuts the width", -1, L"    ", [](wchar_t* b) { return _snwprintf_s(b, 16, 4, L"%*d", INT_MAX, 1); }},
      {"old call cuts at its count", -1, L"  ", [](wchar_t* b) {
         // A _snwprintf call that fills its count writes no terminator, so one is set at index 2
         // first; the call then writes two blanks and returns -1.
         b[2] = 0;
         return _snwprintf(b, 2, L"%*d", INT_MAX, 1);
       }},
  };
  // clang-format on
  const auto start = std::chrono::steady_clock::now();
  for (const auto& c : cases) {
    wchar_t buffer[16];
    wmemset(buffer, L'#', 16);
    EXPECT_EQ(c.run(buffer), c.result) << c.what;
    EXPECT_EQ(std::wstring(buffer), c.content) << c.what;
  }
  // A width of INT_MAX - 1 is only counted, and that length comes back unchanged.
  EXPECT_EQ(_scwprintf(L"%*d", INT_MAX - 1, 1), INT_MAX - 1);
  // INT_MAX characters for the padded 1, plus the digit 2, make INT_MAX + 1, which no int can
  // report, so the result is -1.
  EXPECT_EQ(_scwprintf(L"%*d%d", INT_MAX, 1, 2), -1);
  // 1, a point and INT_MAX digits make INT_MAX + 2 characters, so the count is -1.
  EXPECT_EQ(_scprintf("%.*f", INT_MAX, 1.0), -1);
  EXPECT_EQ(_scwprintf(L"%.*g", INT_MAX, 0.25), 4);  // %g drops the zeros the precision would add
  // Not a timing test: only a bound that building gigabytes could never meet.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Widths and flags of floating-point conversions give the C library's text.
TEST(Format, FloatWidthsAndFlagsGiveTheCLibrarysText) {
  const char* formats[] = {"%10.3f|", "%-10.3f|", "%010.3f|", "%+010.2e|", "% 012.4g|", "%#010.0f|",
                           "%#.3g|",  "%012a|",   "%-14A|",   "%010f|",    "%-+9.1f|"};
  // Besides ordinary values, the set holds one whose %f text runs to hundreds of digits, a tiny
  // negative, both infinities and NaN, so every flag is also compared on special values.
  const double values[] = {3.14159, -2.5, 0.0, 1e300, -1e-7, HUGE_VAL, -HUGE_VAL, NAN};
  for (const char* format : formats) {
    for (double value : values) {
      char expected[512];
      // The host snprintf gives the expected text. 512 bytes hold the longest result, 1e300 under
      // %10.3f, at 301 digits plus .000.
      snprintf(expected, sizeof expected, format, value);
      EXPECT_EQ(win32::FormatA(format, value), expected) << format << " " << value;
    }
  }
  // Precisions beyond the exact expansion: the zeros are counted, the text stays the same.
  const char* longFormat = "%#.20010g|%.20010e";
  // The string is sized in two passes: snprintf with no buffer returns the length, and one extra
  // char holds the terminator, which pop_back removes so the comparison is by content.
  std::string expected(static_cast<size_t>(snprintf(nullptr, 0, longFormat, 1.5, 0.1)) + 1, '\0');
  snprintf(expected.data(), expected.size(), longFormat, 1.5, 0.1);
  expected.pop_back();
  EXPECT_EQ(win32::FormatA(longFormat, 1.5, 0.1), expected);
}

}  // namespace
