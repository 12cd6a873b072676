// Escaping of report-URL values: which bytes stay, lower-case hex for the rest, already-escaped
// text unchanged, and the length limit of 1024 characters with the terminator.
#include <gtest/gtest.h>

#include "qdlgforge/pkdata/PkEscapeUrl.h"

namespace {

TEST(PkEscapeUrl, KeepsTheUrlCharactersAndWritesEveryOtherByteInLowerCaseHex) {
  const std::pair<const char*, const char*> cases[] = {
      {"=\"600000.SH\"", "%3d%22600000.SH%22"},
      {" in (\"A\",\"B\")", "%20in%20(%22A%22%2c%22B%22)"},
      {"%3d%22600000.SH%22", "%3d%22600000.SH%22"},  // already escaped: unchanged
      {"2024年报", "2024%e5%b9%b4%e6%8a%a5"},        // UTF-8 bytes
      {"AZaz09!'()*-./:_~", "AZaz09!'()*-./:_~"},
      {"&?#+;@$[]\\^`{|}<>", "%26%3f%23%2b%3b%40%24%5b%5d%5c%5e%60%7b%7c%7d%3c%3e"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(escapeUrl(QString::fromUtf8(text), 1024, 0), QString::fromUtf8(expected)) << text;
}

TEST(PkEscapeUrl, IsEmptyWhenTheResultAndItsTerminatorExceedTheMaximum) {
  EXPECT_EQ(escapeUrl(QString(1023, 'a'), 1024, 0), QString(1023, 'a'));
  EXPECT_EQ(escapeUrl(QString(1024, 'a'), 1024, 0), QString());
  EXPECT_EQ(escapeUrl(QString(341, '='), 1024, 0).size(), 1023);  // the escaped length counts
  EXPECT_EQ(escapeUrl(QString(342, '='), 1024, 0), QString());
  EXPECT_EQ(escapeUrl(QString(1021, 'a') + "=", 1024, 0), QString());
}

}  // namespace
