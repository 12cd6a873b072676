// The bound of the PK data caches. A hash map keeps no order of its own, so each cache has an
// insertion-order list beside it; when an answer finds more than 80 stocks cached, the 30
// oldest insertions go, but never a stock under comparison (its column would empty).
#pragma once

#include <QVector>

#include <deque>

#include "StockDefine.h"

constexpr size_t kPkCacheBound = 80;
constexpr int kPkCacheEvicted = 30;

// Notes a stock that was just added to the cache.
inline void pkNoteCacheInsertion(std::deque<STOCK_DEFINE>& order, const STOCK_DEFINE& stock) { order.push_back(stock); }

// Over the bound: erases up to 30 of the oldest insertions that are not in `keep`. Order
// entries whose stock has left the cache meanwhile are dropped on the way.
template <class Cache>
void pkBoundCache(Cache& cache, std::deque<STOCK_DEFINE>& order, const QVector<STOCK_DEFINE>& keep) {
  if (cache.size() <= kPkCacheBound) return;
  std::deque<STOCK_DEFINE> kept;
  int erased = 0;
  while (!order.empty() && erased < kPkCacheEvicted) {
    const STOCK_DEFINE stock = order.front();
    order.pop_front();
    if (cache.count(stock) == 0) continue;
    if (keep.contains(stock)) {
      kept.push_back(stock);
      continue;
    }
    cache.erase(stock);
    ++erased;
  }
  order.insert(order.begin(), kept.begin(), kept.end());
}
