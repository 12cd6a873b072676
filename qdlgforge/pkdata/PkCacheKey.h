// The key of the PK data caches: a stock, hashed by its code text and its market.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "StockDefine.h"

// The code text (up to its terminator, at most 16 characters) hashed, exclusive-or the market
// as a 32-bit integer. Equality is STOCK_DEFINE's own: market and code text.
struct PkStockHash {
  size_t operator()(const STOCK_DEFINE& stock) const {
    const size_t length = strnlen(stock.code, sizeof stock.code);
    return std::hash<std::string>()(std::string(stock.code, length)) ^
           std::hash<int32_t>()(static_cast<int32_t>(stock.market));
  }
};

// The copy a cache keeps: the market and at most 15 characters of the code, zero-terminated.
inline STOCK_DEFINE pkCacheKeyOf(const STOCK_DEFINE& stock) {
  STOCK_DEFINE key;
  key.market = stock.market;
  std::memcpy(key.code, stock.code, strnlen(stock.code, 15));
  return key;
}
