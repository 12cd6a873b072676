/*
 * One shared key set threads through every take, so a stock taken for one group is skipped by all
 * later takes. Groups fill first from their own lists, in the order market capitalisation,
 * industry, popular. Each short group is then topped up in that same order.
 */
#include "qdlgforge/pkdialogs/PkRecommendDistribution.h"

namespace {
const int kPerGroup = 3;
}

// Skipped items stay where they are, and taken ones are removed, so i advances only past skipped
// items. For example, list [A, B, C, D] with used {B} and n 2 moves A and C into the group, leaves
// [B, D], and returns 0.
int takeUnused(QList<STOCK_INFO>& list, QList<STOCK_INFO>& group, int n, PkStockKeySet& used) {
  if (n < 1) return 0;
  int taken = 0;
  for (int i = 0; i < list.size() && taken < n;) {
    if (used.insert(list[i].stock).second) {
      group.append(list.takeAt(i));  // the next item moves up to i
      ++taken;
    } else {
      ++i;
    }
  }
  return n - taken;
}

void fillShortfall(const QList<STOCK_INFO>& group, QList<STOCK_INFO>& list1, QList<STOCK_INFO>& group1,
                   QList<STOCK_INFO>& list2, QList<STOCK_INFO>& group2, PkStockKeySet& used) {
  if (group.size() >= kPerGroup) return;
  const int shortfall = kPerGroup - group.size();
  // The list holding more items is tried first, and list1 goes first on a tie. Only the remainder
  // goes to the other list.
  if (list1.size() < list2.size()) {
    const int rest = takeUnused(list2, group2, shortfall, used);
    if (rest > 0) takeUnused(list1, group1, rest, used);
  } else {
    const int rest = takeUnused(list1, group1, shortfall, used);
    if (rest > 0) takeUnused(list2, group2, rest, used);
  }
}

PkRecommendGroups distributeRecommendations(QList<STOCK_INFO>& marketCap, QList<STOCK_INFO>& industry,
                                            QList<STOCK_INFO>& hot) {
  PkStockKeySet used;
  PkRecommendGroups groups;
  takeUnused(marketCap, groups.marketCap, kPerGroup, used);
  takeUnused(industry, groups.industry, kPerGroup, used);
  takeUnused(hot, groups.hot, kPerGroup, used);
  // Top-up items go into the group of the list they came from, not into the short group. For
  // example, a short market-capitalisation group can leave the industry group with more than three
  // items.
  fillShortfall(groups.marketCap, industry, groups.industry, hot, groups.hot, used);
  fillShortfall(groups.industry, marketCap, groups.marketCap, hot, groups.hot, used);
  fillShortfall(groups.hot, marketCap, groups.marketCap, industry, groups.industry, used);
  // Each group goes back on the end of its own list. Items taken out are therefore moved, not
  // lost.
  marketCap.append(groups.marketCap);
  industry.append(groups.industry);
  hot.append(groups.hot);
  return groups;
}
