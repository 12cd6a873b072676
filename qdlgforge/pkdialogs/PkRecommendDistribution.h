// How the add-stocks dialog fills its nine candidate rows from the three recommendation lists
// (market capitalisation, industry, popular): three from each, a short group made up from the
// other lists (the longer first), each stock once per run; the shown stocks move to the end of
// their lists, so the next run shows the next ones.
#pragma once

#include <QList>
#include <set>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdialogs/StockInfo.h"

using PkStockKeySet = std::set<STOCK_DEFINE>;

// Moves up to `n` items whose keys are not in `used` from the front of `list` to the end of
// `group`, adding their keys to `used`; the shortfall (n minus the items moved; 0 for n < 1).
QDLGFORGE_EXPORT int takeUnused(QList<STOCK_INFO>& list, QList<STOCK_INFO>& group, int n, PkStockKeySet& used);

// Makes up the shortfall of `group` (below 3) from list1 into group1 and list2 into group2,
// starting with the list that holds more (list1 on a tie).
QDLGFORGE_EXPORT void fillShortfall(const QList<STOCK_INFO>& group, QList<STOCK_INFO>& list1, QList<STOCK_INFO>& group1,
                                    QList<STOCK_INFO>& list2, QList<STOCK_INFO>& group2, PkStockKeySet& used);

struct PkRecommendGroups {
  QList<STOCK_INFO> marketCap;  // "市值相近"
  QList<STOCK_INFO> industry;   // "行业相似"
  QList<STOCK_INFO> hot;        // "热门对比"
};

// One run over the lists: the groups to show; each group's items are moved to the end of
// its own list.
QDLGFORGE_EXPORT PkRecommendGroups distributeRecommendations(QList<STOCK_INFO>& marketCap, QList<STOCK_INFO>& industry,
                                                             QList<STOCK_INFO>& hot);
