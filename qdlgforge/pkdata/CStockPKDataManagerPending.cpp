// Operations of the data manager that the report requests, their answers and the quote push
// fill in. Until then they do nothing, so the item lists can be used and tested on their own.
// Replace each body where its own file is written and drop it from here.
#include "qdlgforge/pkdata/CStockPKDataManager.h"

bool CStockPKDataManager::getConfigValue() { return true; }
bool CStockPKDataManager::initUrlTemplates() { return false; }
bool CStockPKDataManager::getSupportPKStock(const QVector<STOCK_DEFINE>&, QVector<STOCK_DEFINE>& out) {
  out.clear();
  return false;
}
void CStockPKDataManager::setCurrentStockPK(const QVector<STOCK_DEFINE>&, const QString&, bool) {}
void CStockPKDataManager::removeStockPK(const STOCK_DEFINE&) {}
bool CStockPKDataManager::requestStockPKNormalData(const QVector<STOCK_DEFINE>&) { return false; }
bool CStockPKDataManager::requestStockPKFinanceData(const QVector<STOCK_DEFINE>&) { return false; }
void CStockPKDataManager::collectNormalItemsToRequest(const QMap<int, FormulaItem>&, const QVector<STOCK_DEFINE>&,
                                                      QMap<STOCK_DEFINE, QMap<int, FormulaItem>>& out) {
  out.clear();
}
void CStockPKDataManager::collectFinanceItemsToRequest(const QMap<int, FormulaItem>&, const QVector<STOCK_DEFINE>&,
                                                       QMap<STOCK_DEFINE, QMap<int, FormulaItem>>& out) {
  out.clear();
}
QString CStockPKDataManager::buildSecuCodeFilter(const QVector<STOCK_DEFINE>&) { return QString(); }
QString CStockPKDataManager::joinReqTypeColumns(const QMap<int, FormulaItem>&) { return QString(); }
QString CStockPKDataManager::urlForLog(const QString& url) { return url; }
bool CStockPKDataManager::receiveData(unsigned int, QSharedPointer<IDataBase>) { return false; }
bool CStockPKDataManager::onReceiveHttpData(IUnknown*) { return false; }
bool CStockPKDataManager::parseStockPKNormalData(const QByteArray&, QVector<STOCK_DEFINE>&) { return false; }
bool CStockPKDataManager::parseStockPKFinanceData(const QByteArray&, const QString&, QVector<STOCK_DEFINE>&) {
  return false;
}
bool CStockPKDataManager::parseSecuCode(STOCK_DEFINE&, const QString&) { return false; }
bool CStockPKDataManager::filterCurrentStocks(const QVector<STOCK_DEFINE>&, QVector<STOCK_DEFINE>& out) {
  out.clear();
  return false;
}
bool CStockPKDataManager::recvBroadcast(int, BROADCAST_DATA) { return false; }
bool CStockPKDataManager::requestQuotePush(const QVector<STOCK_DEFINE>&, bool) { return false; }
bool CStockPKDataManager::onReceiveQuoteData(IUnknown*) { return false; }
bool CStockPKDataManager::calcQuoteDerivedValues(const STOCK_DEFINE&) { return false; }
bool CStockPKDataManager::reloadAfterUserChanged(bool) { return false; }
