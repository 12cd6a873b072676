// Operations of the data manager that the report requests, their answers, the quote push and
// the value formatting fill in. Until then they do nothing, so the item lists can be used and
// tested on their own. Replace each body where its own file is written and drop it from here.
#include "qdlgforge/pkdata/CStockPKDataManager.h"

bool CStockPKDataManager::getSupportPKStock(const STOCK_DEFINE&) { return false; }
void CStockPKDataManager::setCurrentStockPK(const QVector<STOCK_DEFINE>&) {}
void CStockPKDataManager::removeStockPK(const STOCK_DEFINE&) {}
void CStockPKDataManager::requestStockPKNormalData(const QVector<STOCK_DEFINE>&) {}
void CStockPKDataManager::requestStockPKFinanceData(const QVector<STOCK_DEFINE>&) {}
void CStockPKDataManager::getConfigValue() {}
void CStockPKDataManager::initUrlTemplates() {}
bool CStockPKDataManager::receiveData(unsigned int, QSharedPointer<IDataBase>) { return false; }
bool CStockPKDataManager::recvBroadcast(int, BROADCAST_DATA) { return false; }
void CStockPKDataManager::requestQuotePush(const QVector<STOCK_DEFINE>&, bool) {}
void CStockPKDataManager::calcBestValues(int) {}
