// The order of stock keys, which every map of the stock comparison is keyed by.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "StockDefine.h"

namespace {

// Copies exactly `length` bytes into the code and adds no terminator itself, so a length of 4 can
// place bytes after a NUL.
STOCK_DEFINE Key(unsigned char market, const char* code, size_t length) {
  STOCK_DEFINE key;
  key.market = market;
  std::memcpy(key.code, code, length);
  return key;
}
// The code's characters without their NUL, so a 16-character code fills the field with no
// terminator.
STOCK_DEFINE Key(unsigned char market, const char* code) { return Key(market, code, std::strlen(code)); }

TEST(StockDefineOrder, MarketFirstThenTheCodeAsATextOfUnsignedBytes) {
  struct Case {
    const char* rule;
    STOCK_DEFINE a, b;
    bool aFirst, bFirst;
  };
  const Case cases[] = {
      {"market 0 before market 1 whatever the codes", Key(0, "999999"), Key(1, "000001"), true, false},
      {"market compared unsigned", Key(1, "600000"), Key(200, "000001"), true, false},
      {"codes character by character", Key(1, "600000"), Key(1, "600036"), true, false},
      {"a prefix first", Key(1, "60"), Key(1, "600000"), true, false},
      {"the empty code first", Key(0, ""), Key(0, "0"), true, false},
      {"bytes of 0x80 and above after ASCII", Key(0, "9"), Key(0, "\x80"), true, false},
      {"0xFF last", Key(0, "\x80"), Key(0, "\xFF"), true, false},
      {"bytes after the terminator do not count", Key(0, "60\0X", 4), Key(0, "60\0Y", 4), false, false},
      {"the same key", Key(1, "600000"), Key(1, "600000"), false, false},
  };
  // Each pair is checked both ways and for equality, which must hold exactly when neither key
  // comes first.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a < c.b, c.aFirst) << c.rule;
    EXPECT_EQ(c.b < c.a, c.bFirst) << c.rule;
    EXPECT_EQ(c.a == c.b, !c.aFirst && !c.bFirst) << c.rule;
  }
}

TEST(StockDefineOrder, ACodeOfAllSixteenCharactersIsNeverReadPastItsField) {
  // Each key alone in a heap block of its 17 bytes: a read past the field is a read past the
  // block, which AddressSanitizer reports.
  auto full = std::make_unique<STOCK_DEFINE>(Key(1, "ABCDEFGHIJKLMNOP", 16));
  // The full code, its copy, a code differing only in the sixteenth byte, and the 15-character
  // prefix: the compare must stop at 16 bytes yet still see the last one.
  auto same = std::make_unique<STOCK_DEFINE>(Key(1, "ABCDEFGHIJKLMNOP", 16));
  auto lastDiffers = std::make_unique<STOCK_DEFINE>(Key(1, "ABCDEFGHIJKLMNOQ", 16));
  auto prefix = std::make_unique<STOCK_DEFINE>(Key(1, "ABCDEFGHIJKLMNO"));
  EXPECT_FALSE(*full < *same);
  EXPECT_FALSE(*same < *full);
  EXPECT_TRUE(*full == *same);
  EXPECT_TRUE(*full < *lastDiffers);
  // The prefix ends at its NUL, so it sorts first, as in the "a prefix first" case.
  EXPECT_TRUE(*prefix < *full);
  EXPECT_FALSE(*full < *prefix);
}

}  // namespace
