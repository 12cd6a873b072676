// The crash handlers' text builder: numbers at their widths, LogKit's escaping, the cut at the
// text's capacity with its NUL always in place, and the calendar of a crash's time stamp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "text/SignalSafeText.h"

namespace {

// One case: a label for the trace, the calls that fill a fresh text, and the whole text they must
// leave.
template <size_t Capacity>
struct TextCase {
  const char* what;
  std::function<void(CSignalSafeText<Capacity>&)> build;
  const char* expected;
};

template <size_t Capacity>
void ExpectTexts(const std::vector<TextCase<Capacity>>& cases) {
  for (const TextCase<Capacity>& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh text for each case, so no case sees another case's characters.
    CSignalSafeText<Capacity> text;
    c.build(text);
    // Three checks: the text itself, a Length that agrees with strlen, and a NUL exactly at
    // Length, so a count kept past the cut or a lost terminator shows.
    EXPECT_STREQ(text.Get(), c.expected);
    EXPECT_EQ(text.Length(), std::strlen(c.expected));
    EXPECT_EQ(text.Get()[text.Length()], '\0');
  }
}

using Text64 = CSignalSafeText<64>;
using Text8 = CSignalSafeText<8>;

TEST(SignalSafeText, NumbersTakeTheirWidthAsLeadingZerosAndNeverLoseDigits) {
  // Capacity 64 leaves room for every case here, so only the formatting is tested, up to the 20
  // digits of UINT64_MAX.
  ExpectTexts<64>({
      {"nothing added", [](Text64&) {}, ""},
      {"zero", [](Text64& t) { t.Decimal(0); }, "0"},
      {"zero at width 3", [](Text64& t) { t.Decimal(0, 3); }, "000"},
      {"a month at width 2", [](Text64& t) { t.Decimal(7, 2); }, "07"},
      {"wider than the width", [](Text64& t) { t.Decimal(2024, 2); }, "2024"},
      {"the largest", [](Text64& t) { t.Decimal(UINT64_MAX); }, "18446744073709551615"},
      {"hex in upper case", [](Text64& t) { t.Hex(0xBEEF); }, "BEEF"},
      {"a null address", [](Text64& t) { t.Add("0x").Hex(0, 16); }, "0x0000000000000000"},
      {"the largest address", [](Text64& t) { t.Hex(UINT64_MAX, 16); }, "FFFFFFFFFFFFFFFF"},
      {"pieces in order",
       [](Text64& t) { t.Add("signal: ").Decimal(11).Add(" (").Add(std::string("SIGSEGV")).Add(")"); },
       "signal: 11 (SIGSEGV)"},
      {"a part of a text", [](Text64& t) { t.Add("abcdef", 3); }, "abc"},
  });
}

TEST(SignalSafeText, EscapingKeepsOneLogLineOnOneLine) {
  // The tab and bytes of 0x80 and above pass as they are, so UTF-8 names keep their characters.
  ExpectTexts<64>({
      {"line breaks", [](Text64& t) { t.AddEscaped("a\nb\r"); }, "a\\nb\\r"},
      {"control characters and DEL", [](Text64& t) { t.AddEscaped("\x01\x1B\x7F"); }, "\\x01\\x1B\\x7F"},
      {"the tab stays", [](Text64& t) { t.AddEscaped("a\tb"); }, "a\tb"},
      {"UTF-8 stays", [](Text64& t) { t.AddEscaped("文件不存在!"); }, "文件不存在!"},
  });
}

// Capacity 8: seven characters and the NUL.
TEST(SignalSafeText, ATextIsCutAtItsCapacityAndStaysTerminated) {
  // Worked: after "ab" five places are left, so 1234567 keeps its first digits 12345; the escape
  // of 0x01 takes four characters, of which only the backslash and the x fit after "abcde".
  ExpectTexts<8>({
      {"exactly full", [](Text8& t) { t.Add("1234567"); }, "1234567"},
      {"one too many", [](Text8& t) { t.Add("12345678"); }, "1234567"},
      {"added to when full", [](Text8& t) { t.Add("1234567").Add("x").Decimal(9).AddEscaped("\n"); }, "1234567"},
      {"a number keeps its leading digits", [](Text8& t) { t.Add("ab").Decimal(1234567); }, "ab12345"},
      {"zeros of the width count", [](Text8& t) { t.Add("abcd").Hex(0xF, 8); }, "abcd000"},
      {"an escape cut", [](Text8& t) { t.Add("abcde").AddEscaped("\x01"); }, "abcde\\x"},
      {"a part longer than the room", [](Text8& t) { t.Add("abcdefghij", 9); }, "abcdefg"},
  });
  // Capacity 1 holds only the NUL, so every call adds nothing.
  CSignalSafeText<1> none;
  none.Add("x").Decimal(1);
  EXPECT_STREQ(none.Get(), "");
}

TEST(SignalSafeText, CivilTimeCountsLeapDaysAndCenturies) {
  struct Case {
    int64_t seconds;
    CIVIL_TIME expected;
  } cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {951782400, {2000, 2, 29, 0, 0, 0}},  // a leap day of a century divisible by 400
      {1709251199, {2024, 2, 29, 23, 59, 59}},
      {4107542399, {2100, 2, 28, 23, 59, 59}},  // 2100 has no leap day
      {4107542400, {2100, 3, 1, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59}},  // before 1970, as a time zone offset may give
      {253402300799, {9999, 12, 31, 23, 59, 59}},
  };
  // Each field is compared on its own, so a failure names the field that differs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // For -1, CivilTimeOf takes -1 days and a rest of 86399, which gives 23:59:59 of the day
    // before 1970.
    const CIVIL_TIME time = CivilTimeOf(c.seconds);
    EXPECT_EQ(time.year, c.expected.year);
    EXPECT_EQ(time.month, c.expected.month);
    EXPECT_EQ(time.day, c.expected.day);
    EXPECT_EQ(time.hour, c.expected.hour);
    EXPECT_EQ(time.minute, c.expected.minute);
    EXPECT_EQ(time.second, c.expected.second);
  }
}

}  // namespace
