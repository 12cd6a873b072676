// The key of one security: its market byte and its code. Hosts open the stock dialogs with it,
// the market-data centre answers by it, and every map of the stock comparison is keyed by it in
// the order below.
//
// The 17 bytes are packed because the key travels as bytes (inside packagers and vectors that
// other modules read) and is ordered and hashed by them. Default visibility: a packager over a
// key made in one library must narrow by dynamic_cast in another.
#pragma once

#include <cstddef>

#pragma pack(push, 1)
struct __attribute__((visibility("default"))) _STOCK_DEFINE {
  unsigned char market = 0;  // 1 Shanghai, 0 Shenzhen and Beijing
  char code[16] = {};        // zero-padded; a code of all 16 characters has no terminator

  // The market first (unsigned), then the codes as C texts of unsigned bytes, never read past
  // the 16 characters: "60" < "600000" < "600036", and 0x80 orders after '9'.
  bool operator<(const _STOCK_DEFINE& other) const {
    if (market != other.market) return market < other.market;
    return CompareCodes(code, other.code) < 0;
  }
  // Equal keys: the same market and the same code text; bytes after a terminator do not count.
  bool operator==(const _STOCK_DEFINE& other) const {
    return market == other.market && CompareCodes(code, other.code) == 0;
  }
  bool operator!=(const _STOCK_DEFINE& other) const { return !(*this == other); }

 private:
  static int CompareCodes(const char* a, const char* b) {
    for (size_t i = 0; i < sizeof(code); ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]);
      unsigned char y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y ? -1 : 1;
      if (x == 0) return 0;
    }
    return 0;
  }
};
#pragma pack(pop)

typedef _STOCK_DEFINE STOCK_DEFINE;

static_assert(sizeof(STOCK_DEFINE) == 17, "STOCK_DEFINE is 17 packed bytes: market, then code[16]");
