// The limit's reading of commonConfig.view.txt and the draw of the machine's number.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "browser/loader/CommonConfig.h"
#include "browser/loader/CoreChoice.h"

namespace {

// Wraps the given members in the keyValueConfig object, which is where the parser looks for
// arrays.
std::string Config(const std::string& members) { return "{\"keyValueConfig\":{" + members + "}}"; }
// The value is inserted as raw JSON text, so Element("\"50\"") yields a string and Element("50") a
// number.
std::string Element(const std::string& value) { return "{\"key\":\"NotXPSysUseNewCef\",\"value\":" + value + "}"; }

struct ParseCase {
  const char* name;
  std::string text;
  bool found;
  int value;  // the value afterwards (-7 when it is left as it was)
};

TEST(CommonConfig, ParseTakesTheFirstElementWithTheKeyAndA32BitJsonInteger) {
  // One document with a single match holding 37. It is reused for the root-array, byte-order-mark,
  // trailing-text, syntax-error and nul-byte cases.
  const std::string valid = Config("\"switches\":[" + Element("37") + "]");
  const ParseCase cases[] = {
      {"a string 50 is passed over, the number 50 after it taken",
       Config("\"a\":[" + Element("\"50\"") + "," + Element("50") + "]"), true, 50},
      {"members that are no arrays and elements that are no matches are passed over",
       Config("\"n\":1,\"o\":{\"key\":\"NotXPSysUseNewCef\",\"value\":1},\"a\":[5,\"s\",{},{\"key\":7,\"value\":8},"
              "{\"value\":9},{\"key\":\"NotXPSysUseNewCef\"}],\"b\":[" +
              Element("12") + "]"),
       true, 12},
      {"the first match wins", Config("\"a\":[" + Element("3") + "],\"b\":[" + Element("4") + "]"), true, 3},
      {"a fraction is no integer", Config("\"a\":[" + Element("50.0") + "]"), false, -7},
      {"an exponent is no integer", Config("\"a\":[" + Element("5e1") + "]"), false, -7},
      {"above the 32-bit range", Config("\"a\":[" + Element("2147483648") + "]"), false, -7},
      {"the top of the range", Config("\"a\":[" + Element("2147483647") + "]"), true, 2147483647},
      {"the bottom of the range", Config("\"a\":[" + Element("-2147483648") + "]"), true, -2147483647 - 1},
      {"null, true and objects are no integers",
       Config("\"a\":[" + Element("null") + "," + Element("true") + "," + Element("{}") + "]"), false, -7},
      {"the key compares with case", Config("\"a\":[{\"key\":\"notxpsysusenewcef\",\"value\":5}]"), false, -7},
      {"a key with more after it", Config("\"a\":[{\"key\":\"NotXPSysUseNewCefX\",\"value\":5}]"), false, -7},
      {"a root array", "[" + valid + "]", false, -7},
      {"keyValueConfig an array", "{\"keyValueConfig\":[{\"switches\":[" + Element("37") + "]}]}", false, -7},
      {"no keyValueConfig", "{\"other\":{\"switches\":[" + Element("37") + "]}}", false, -7},
      {"a byte-order mark before the text", "\xEF\xBB\xBF" + valid, true, 37},
      {"invalid UTF-8 anywhere", Config("\"a\":[" + Element("37") + "],\"b\":\"\xC3\x28\""), false, -7},
      {"text after the document", valid + " x", false, -7},
      {"a syntax error", valid.substr(0, valid.size() - 1), false, -7},
      {"a nul byte inside", valid.substr(0, 5) + std::string(1, '\0') + valid.substr(5), false, -7},
  };
  // Each case starts from -7, so a failed parse shows up as a value left untouched.
  for (const ParseCase& c : cases) {
    int value = -7;
    // The length is passed explicitly so that the nul-byte case keeps the bytes after the nul.
    EXPECT_EQ(kwloader::ParseCommonConfigEx(c.text.data(), static_cast<int>(c.text.size()), "NotXPSysUseNewCef", value),
              c.found)
        << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST(CommonConfig, ParseFailsOnNoTextAndReadsOnlyTheLengthGiven) {
  const std::string valid = Config("\"a\":[" + Element("37") + "]");
  int value = -7;
  // A null pointer, a zero or negative length, and a length one byte short (which cuts off the
  // closing brace) all fail without touching the value.
  EXPECT_FALSE(kwloader::ParseCommonConfigEx(nullptr, 10, "NotXPSysUseNewCef", value));
  EXPECT_FALSE(kwloader::ParseCommonConfigEx(valid.data(), 0, "NotXPSysUseNewCef", value));
  EXPECT_FALSE(kwloader::ParseCommonConfigEx(valid.data(), -1, "NotXPSysUseNewCef", value));
  EXPECT_FALSE(
      kwloader::ParseCommonConfigEx(valid.data(), static_cast<int>(valid.size()) - 1, "NotXPSysUseNewCef", value));
  EXPECT_EQ(value, -7);
  const std::string longer = valid + "garbage after the length";
  // Only the given length is parsed, so the trailing garbage stays unread and the parse succeeds
  // with 37.
  EXPECT_TRUE(kwloader::ParseCommonConfigEx(longer.data(), static_cast<int>(valid.size()), "NotXPSysUseNewCef", value));
  EXPECT_EQ(value, 37);
}

TEST(MachineNumber, DrawsGiveEveryNumberFrom1To100AndNoOther) {
  std::set<int> seen;
  // 20000 draws give every value in range many chances to appear.
  for (int i = 0; i < 20000; ++i) {
    const int number = kwloader::DrawMachineNumber();
    ASSERT_GE(number, 1);
    ASSERT_LE(number, 100);
    seen.insert(number);
  }
  // 100 distinct values, all checked to be in 1..100, means every number in the range was drawn.
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
