// The data manager's report requests: the two settings, which stocks the comparison accepts,
// which items of which stocks are due, and one URL per report kind over all of them. A request
// cycle: due items -> one filter over the stocks that need any -> the URL -> the same-URL
// filter -> sent (or suppressed and logged).
#include <QStringList>

#include "datahub/DataComFun.h"
#include "elementkit/ElementKit.h"
#include "platform/win32/time.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qdlgforge/pkdata/PkEscapeUrl.h"
#include "qdlgforge/pkdata/PkUrlRequest.h"

namespace {

const wchar_t kConfigLead[] = L"[CStockPKDataManager][getConfigValue]";
const wchar_t kSupportLead[] = L"[CStockPKDataManager][getSupportPKStock]";
const wchar_t kNormalLead[] = L"[CStockPKDataManager][requestStockPKNormalData]";
const wchar_t kFinanceLead[] = L"[CStockPKDataManager][requestStockPKFinanceData]";

// The data centre's base is a deployment setting; the configured "datahub_domain_name" gives
// it. Without one the URL is not absolute and the centre answers it as a failure.
const QString kDefaultBaseUrl;
const QString kNormalPath = QStringLiteral(
    "securities/api/data/v1/get?reportName=RPT_CUSTOM_PC_STOCKPK&columns=SECUCODE,%1&filter=(SECUCODE%2)"
    "&pageNumber=&pageSize=&sortColumns=&sortTypes=&source=SECURITIES&client=QZ");
const QString kFinancePath = QStringLiteral(
    "securities/api/data/v1/get?reportName=RPT_F10_FINANCE_MAINFINADATA&columns=SECUCODE,%1&quoteColumns="
    "&filter=(SECUCODE%2)(REPORT_DATE_NAME=");
const QString kFinanceTail =
    QStringLiteral(")&pageNumber=&pageSize=&sortTypes=-1&sortColumns=REPORT_DATE&source=SECURITIES&client=QZ");

constexpr int kMaxStocks = 6;  // the dialogs keep to 5 themselves
constexpr int kSameUrlPruneSize = 20;
constexpr int kUrlEscapeLimit = 1024;

std::wstring wide(const QString& text) { return text.toStdWString(); }

// Older than the validity (a stamp exactly at the limit is still fresh); in 64 bits, so that
// a validity of many minutes cannot overflow.
bool isStale(quint64 now, quint64 stamp, int validMinutes) {
  return static_cast<qint64>(now) - static_cast<qint64>(stamp) > static_cast<qint64>(validMinutes) * 60000;
}

// The items of `items` that have no stamp or a stale one in `stamps`.
QMap<int, FormulaItem> staleItems(const QMap<int, FormulaItem>& items, const QMap<int, quint64>& stamps, quint64 now,
                                  int validMinutes) {
  QMap<int, FormulaItem> due;
  for (auto item = items.constBegin(); item != items.constEnd(); ++item) {
    const auto stamp = stamps.constFind(item.key());
    if (stamp == stamps.constEnd() || isStale(now, *stamp, validMinutes)) due.insert(item.key(), item.value());
  }
  return due;
}

// What one request cycle of a kind needs from the manager.
struct ReportRequest {
  const wchar_t* lead;
  QString keyName;
  QString urlTemplate;
  QString reportName;  // finance only: appended to the filter
  QMap<QString, quint64>* sentUrls;
};

}  // namespace

bool CStockPKDataManager::getConfigValue() {
  int validMinutes = 10;
  bool read = CConfigMgrFun::GetConfigMgrSysIntValue(L"StockPKValidDurationOfCacheData", validMinutes);
  if (read) m_nValidDurationOfCacheData = validMinutes;
  WriteBusCommonLog(kConfigLead, L"nFilterTime:%d, m_nValidDurationOfCacheData:%d, bGetSuc:%d", validMinutes,
                    m_nValidDurationOfCacheData, read ? 1 : 0);
  int filterTime = 200;
  read = CConfigMgrFun::GetConfigMgrSysIntValue(L"StockPKHttpSameRequestFilterTime", filterTime);
  if (read) m_nSameReqFilterTime = filterTime;
  WriteBusCommonLog(kConfigLead, L"nFilterTime:%d, m_nSameReqFilterTime:%d, bGetSuc:%d", filterTime,
                    m_nSameReqFilterTime, read ? 1 : 0);
  return true;
}

bool CStockPKDataManager::initUrlTemplates() {
  m_strNormalUrl = kDefaultBaseUrl + kNormalPath;
  m_strFinanceUrl = kDefaultBaseUrl + kFinancePath;
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return false;
  // Taken as configured: the base ends with "/" itself.
  const QString base = QString::fromStdWString(centre->GetUrlConfig(L"datahub_domain_name").Str());
  if (!base.isEmpty()) {
    m_strNormalUrl = base + kNormalPath;
    m_strFinanceUrl = base + kFinancePath;
  }
  return true;
}

bool CStockPKDataManager::getSupportPKStock(const QVector<STOCK_DEFINE>& stocks, QVector<STOCK_DEFINE>& out) {
  out.clear();
  for (const STOCK_DEFINE& stock : stocks) {
    const STOCK_DEFINE key = pkCacheKeyOf(stock);  // a terminated code
    if (!CDataComFun::IsAGu(key.market, key.code) && !CDataComFun::IsBJAGu(key.code, key.market)) continue;
    if (out.contains(key)) continue;
    if (out.size() >= kMaxStocks) {
      WriteBusCommonLog(kSupportLead, L"request stock count out of max num, stock:%s, market:%d",
                        wide(QString::fromLatin1(key.code)).c_str(), static_cast<int>(key.market));
      continue;
    }
    out.append(key);
  }
  return !out.isEmpty();
}

void CStockPKDataManager::setCurrentStockPK(const QVector<STOCK_DEFINE>& stocks, const QString& reportName, bool) {
  // Every caller passes force; without it the call acts the same.
  QVector<STOCK_DEFINE> accepted;
  getSupportPKStock(stocks, accepted);

  // The same set as subscribed, in any order: the push stays as it is.
  QVector<STOCK_DEFINE> subscribed = m_vecSubscribedStock;
  bool same = accepted.size() == subscribed.size();
  for (int i = 0; same && i < accepted.size(); ++i) same = subscribed.removeOne(accepted[i]);
  same = same && subscribed.isEmpty();

  if (!same) requestQuotePush(m_vecCurStock, false);
  m_vecCurStock = accepted;
  m_strCurReport = reportName;
  if (!same) requestQuotePush(m_vecCurStock, true);
  // Each request asks only for what is not fresh.
  requestStockPKNormalData(accepted);
  requestStockPKFinanceData(accepted);
  if (m_bHighLightSel)
    for (int kind : {0, 1, 2}) calcBestValues(kind);
  emit refreshStockAllData(m_vecCurStock);
  emit currentStockPKListChanged();
}

void CStockPKDataManager::removeStockPK(const STOCK_DEFINE& stock) {
  const int index = m_vecCurStock.indexOf(stock);
  if (index < 0) return;
  const QVector<STOCK_DEFINE> tail = m_vecCurStock.mid(index + 1);  // the columns that move
  requestQuotePush(m_vecCurStock, false);
  m_vecCurStock.remove(index);
  requestQuotePush(m_vecCurStock, true);
  requestStockPKNormalData(m_vecCurStock);
  requestStockPKFinanceData(m_vecCurStock);
  if (m_bHighLightSel) {
    for (int kind : {0, 1, 2}) calcBestValues(kind);
    emit refreshStockAllData(m_vecCurStock);
  } else if (!tail.isEmpty()) {
    emit refreshStockAllData(tail);
  }
  emit currentStockPKListChanged();
}

void CStockPKDataManager::collectNormalItemsToRequest(const QMap<int, FormulaItem>& items,
                                                      const QVector<STOCK_DEFINE>& stocks,
                                                      QMap<STOCK_DEFINE, QMap<int, FormulaItem>>& out) {
  out.clear();
  const quint64 now = GetTickCount64();
  for (const STOCK_DEFINE& stock : stocks) {
    const auto record = m_normalDataCache.find(stock);
    if (record == m_normalDataCache.end() || m_nValidDurationOfCacheData < 1) out[stock] = items;
    else out[stock] = staleItems(items, record->second.receivedTicks, now, m_nValidDurationOfCacheData);
  }
}

void CStockPKDataManager::collectFinanceItemsToRequest(const QMap<int, FormulaItem>& items,
                                                       const QVector<STOCK_DEFINE>& stocks,
                                                       QMap<STOCK_DEFINE, QMap<int, FormulaItem>>& out) {
  out.clear();
  const quint64 now = GetTickCount64();
  for (const STOCK_DEFINE& stock : stocks) {
    const auto entry = m_financeDataCache.find(stock);
    const bool cached = entry != m_financeDataCache.end() && entry->second.contains(m_strCurReport);
    if (!cached || m_nValidDurationOfCacheData < 1) out[stock] = items;
    else
      out[stock] =
          staleItems(items, entry->second.value(m_strCurReport).receivedTicks, now, m_nValidDurationOfCacheData);
  }
}

QString CStockPKDataManager::buildSecuCodeFilter(const QVector<STOCK_DEFINE>& stocks) {
  QStringList quoted;
  for (const STOCK_DEFINE& stock : stocks) {
    const QString code = secuCodeOf(stock);
    if (!code.isEmpty()) quoted.append(QStringLiteral("\"%1\"").arg(code));
  }
  if (quoted.isEmpty()) return QString();
  if (quoted.size() == 1) return QStringLiteral("=%1").arg(quoted.first());
  return QStringLiteral(" in (%1)").arg(quoted.join(QLatin1Char(',')));
}

QString CStockPKDataManager::joinReqTypeColumns(const QMap<int, FormulaItem>& items) {
  QStringList columns;
  for (const FormulaItem& item : items) columns.append(item.reqType);  // QMap: ascending ids
  return columns.join(QLatin1Char(','));
}

QString CStockPKDataManager::urlForLog(const QString& url) {
  return QString(url).replace(QLatin1Char('%'), QLatin1Char('*'));
}

namespace {

// The request over the due items: one URL for the union of the items and the stocks that
// need any; sent unless the same URL left within the filter time.
bool sendReportRequest(CStockPKDataManager& manager, const ReportRequest& request,
                       const QMap<STOCK_DEFINE, QMap<int, FormulaItem>>& due, const QVector<STOCK_DEFINE>& stocks) {
  QMap<int, FormulaItem> columns;
  QVector<STOCK_DEFINE> requested;
  for (const STOCK_DEFINE& stock : stocks) {
    const QMap<int, FormulaItem> items = due.value(stock);
    if (items.isEmpty()) continue;
    requested.append(stock);
    for (auto item = items.constBegin(); item != items.constEnd(); ++item) columns.insert(item.key(), item.value());
  }
  const QString filter = CStockPKDataManager::buildSecuCodeFilter(requested);
  if (filter.isEmpty() || columns.isEmpty()) return false;

  const quint64 now = GetTickCount64();
  const qint64 filterTime = qMax(0, manager.sameRequestFilterTime());  // a negative time filters nothing
  QMap<QString, quint64>& sent = *request.sentUrls;
  if (sent.size() >= kSameUrlPruneSize) {
    for (auto it = sent.begin(); it != sent.end();)
      it = static_cast<qint64>(now - it.value()) >= 5 * filterTime ? sent.erase(it) : std::next(it);
  }

  const QString key = request.reportName.isNull()
                          ? QStringLiteral("%1#%2").arg(request.keyName, filter)
                          : QStringLiteral("%1#%2#%3").arg(request.keyName, filter, request.reportName);
  const QString escapedFilter = escapeUrl(filter, kUrlEscapeLimit, 0);
  // Too long to escape: an empty filter would ask for the whole report.
  if (escapedFilter.isEmpty()) {
    WriteBusCommonLog(request.lead, L"filter too long, not sent, strKey=%s", wide(key).c_str());
    return false;
  }
  // One step: the escaped filter's "%22" and "%2c" must not be taken for placeholders.
  QString url = request.urlTemplate.arg(CStockPKDataManager::joinReqTypeColumns(columns), escapedFilter);
  if (!request.reportName.isNull()) {
    const QString escapedReport = escapeUrl(QStringLiteral("\"%1\"").arg(request.reportName), kUrlEscapeLimit, 0);
    if (escapedReport.isEmpty()) {
      WriteBusCommonLog(request.lead, L"report name too long, not sent, strKey=%s", wide(key).c_str());
      return false;
    }
    url += escapedReport + kFinanceTail;
  }

  const auto last = sent.constFind(url);
  const qint64 elapsed = last == sent.constEnd() ? -1 : static_cast<qint64>(now - *last);
  if (last != sent.constEnd() && elapsed < filterTime) {
    WriteBusCommonLog(request.lead, L"strUrl=%s, filter time=%d", wide(CStockPKDataManager::urlForLog(url)).c_str(),
                      static_cast<int>(elapsed));
    return false;
  }
  sendUrlRequest(&manager, url, key);
  sent.insert(url, now);
  WriteBusCommonLog(request.lead, L"request strUrl=%s", wide(CStockPKDataManager::urlForLog(url)).c_str());
  return true;
}

}  // namespace

bool CStockPKDataManager::requestStockPKNormalData(const QVector<STOCK_DEFINE>& stocks) {
  static QMap<QString, quint64> s_sentUrls;  // for the process's life, as the same-URL filter
  if (stocks.isEmpty()) return false;
  QMap<STOCK_DEFINE, QMap<int, FormulaItem>> due;
  collectNormalItemsToRequest(m_mapNormalFormula, stocks, due);
  const ReportRequest request{kNormalLead, QLatin1String(kNormalRequestKey), m_strNormalUrl, QString(), &s_sentUrls};
  return sendReportRequest(*this, request, due, stocks);
}

bool CStockPKDataManager::requestStockPKFinanceData(const QVector<STOCK_DEFINE>& stocks) {
  static QMap<QString, quint64> s_sentUrls;
  if (stocks.isEmpty()) return false;
  QMap<STOCK_DEFINE, QMap<int, FormulaItem>> due;
  collectFinanceItemsToRequest(m_mapFinanceFormula, stocks, due);
  // A non-null report name, even an empty one (the server answers it with 9201).
  const QString report = m_strCurReport.isNull() ? QStringLiteral("") : m_strCurReport;
  const ReportRequest request{kFinanceLead, QLatin1String(kFinanceRequestKey), m_strFinanceUrl, report, &s_sentUrls};
  return sendReportRequest(*this, request, due, stocks);
}
