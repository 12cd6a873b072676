// Operations of the data manager that the report requests, their answers and the quote push
// fill in. Until then they do nothing, so the item lists can be used and tested on their own.
// Replace each body where its own file is written and drop it from here.
#include "qdlgforge/pkdata/CStockPKDataManager.h"

bool CStockPKDataManager::recvBroadcast(int, BROADCAST_DATA) { return false; }
bool CStockPKDataManager::requestQuotePush(const QVector<STOCK_DEFINE>&, bool) { return false; }
bool CStockPKDataManager::onReceiveQuoteData(IUnknown*) { return false; }
bool CStockPKDataManager::calcQuoteDerivedValues(const STOCK_DEFINE&) { return false; }
bool CStockPKDataManager::reloadAfterUserChanged(bool) { return false; }
