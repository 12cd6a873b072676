// The data manager's quote push and broadcasts. A push only triggers: the values are computed
// again from the centre's stock information (updated in place by the centre) and the stock's
// custom-report record. The broadcasts: quote log-on (a new trading day makes the report
// values stale; the push is renewed), user change (item files again), configuration change
// (the two settings again) and the PK dialog hidden (the caches go).
#include <QByteArray>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CPackager.h"
#include "MiscKit.h"
#include "datahub/AnswerRecords.h"
#include "datahub/DataComFun.h"
#include "elementkit/ElementKit.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkCacheOrder.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qdlgforge/pkdata/PkNumberFormat.h"
#include "qshellkit/BroadcastTypes.h"
#include "qshellkit/IBroadcastBase.h"

namespace {

const wchar_t kLogonLead[] = L"[CStockPKDataManager][onStkableLogon]";
const wchar_t kUserLead[] = L"[CStockPKDataManager][onUserChanged]";
const wchar_t kConfigWithValueLead[] = L"[CStockPKDataManager][recvBroadcast][1]";
const wchar_t kConfigWithoutValueLead[] = L"[CStockPKDataManager][recvBroadcast][0]";

constexpr double kNearZero = 0.000001;
constexpr unsigned char kBoardMarket = 90;

bool isNearZero(double value) { return value >= -kNearZero && value <= kNearZero; }
bool isMissing(double value) { return qFuzzyCompare(value, DBL_MAX); }
// An input from the centre, or a value computed from inputs, that no value can be counts as
// none (DBL_MAX): an overflowed product or a ratio over a tiny divisor is never shown.
double plausibleOrMissing(double value) { return pkIsPlausible(value) ? value : DBL_MAX; }
double productOrMissing(double a, double b) {
  return isMissing(a) || isMissing(b) ? DBL_MAX : plausibleOrMissing(a * b);
}
// The caller settles a divisor of zero first.
double ratioOrMissing(double a, double b) { return isMissing(a) || isMissing(b) ? DBL_MAX : plausibleOrMissing(a / b); }

// The board's name (GB18030) from its own stock information; false when it is unknown.
bool boardNameOf(CDataMgr& centre, int board, QString& name) {
  char code[16];
  std::snprintf(code, sizeof code, "BK%04d", board);
  const STK_PER* info = centre.GetOneStkInfo(code, kBoardMarket);
  if (!info) return false;
  char text[sizeof info->szName + 1] = {};  // terminated even when the field is full
  std::memcpy(text, info->szName, sizeof info->szName);
  wchar_t* converted = nullptr;
  if (!GB2312ToUnicode(text, converted)) return false;
  name = QString::fromWCharArray(converted);
  delete[] converted;
  return true;
}

// Change in per cent and direction from the rounded prices; unknown (DBL_MAX, 0) before the
// first trade or without a previous close.
void calcChange(STOCK_PK_QUOTE_DATA& record) {
  const double latest = roundDecimals(record.latest, 2);
  const double prevClose = roundDecimals(record.prevClose, 2);
  // A previous close that rounds to 0.00 would divide by zero too.
  if (isNearZero(record.latest) || isNearZero(record.prevClose) || isNearZero(prevClose)) {
    record.changePercent = DBL_MAX;
    record.direction = 0;
    return;
  }
  const double difference = latest - prevClose;
  record.changePercent = plausibleOrMissing(difference / prevClose * 100);
  record.direction =
      isMissing(record.changePercent) ? 0 : (difference >= kNearZero ? 1 : (difference < -kNearZero ? -1 : 0));
}

}  // namespace

bool CStockPKDataManager::requestQuotePush(const QVector<STOCK_DEFINE>& stocks, bool subscribe) {
  // Nothing to cancel, or no quote item to show.
  if ((!subscribe && m_vecSubscribedStock.isEmpty()) || (subscribe && m_mapQuoteFormula.isEmpty())) return true;
  if (stocks.isEmpty()) {
    m_vecSubscribedStock.clear();
    return false;
  }
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return false;
  _APPLY_PUSH_FAV_DATA_ record;  // read by the centre during the call only
  record.vecStock.assign(stocks.begin(), stocks.end());
  if (subscribe) m_vecSubscribedStock = stocks;
  else m_vecSubscribedStock.clear();
  centre->RequestCmd(dataID(), REQUEST_CMD_PUSH_FAV_DATA, subscribe ? 0 : 2, &record, false);
  return true;
}

bool CStockPKDataManager::onReceiveQuoteData(IUnknown* answer) {
  auto* packaged = dynamic_cast<CPackager<_NEEDDATA_SAFE>*>(answer);
  if (!packaged || !dynamic_cast<CPackager<_FIELD_DATA_SAFE_TAG_N>*>(packaged->m_data.spData.p)) return false;
  for (const STOCK_DEFINE& stock : m_vecCurStock) calcQuoteDerivedValues(stock);
  calcBestValues(0);
  emit refreshQuoteData(m_vecCurStock);
  return true;
}

bool CStockPKDataManager::calcQuoteDerivedValues(const STOCK_DEFINE& stock) {
  pkBoundCache(m_quoteDataCache, m_quoteCacheOrder, m_vecCurStock);
  const STOCK_DEFINE key = pkCacheKeyOf(stock);
  if (m_quoteDataCache.count(key) == 0) {
    m_quoteDataCache.emplace(key, STOCK_PK_QUOTE_DATA());
    pkNoteCacheInsertion(m_quoteCacheOrder, key);
  }
  STOCK_PK_QUOTE_DATA& record = m_quoteDataCache[key];  // references stay valid in a hash map

  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return false;
  const STK_PER* info = centre->GetOneStkInfo(key.code, key.market);
  if (!info) return false;
  // A price that cannot be one reads as no price (0: no trade yet).
  if (info->bHasQuote) {
    record.latest = pkIsPlausible(info->quote.dLatest) ? info->quote.dLatest : 0;
    record.prevClose = pkIsPlausible(info->quote.dPrevClose) ? info->quote.dPrevClose : 0;
  }
  QString boardName;
  if (info->nBoard > 0 && boardNameOf(*centre, info->nBoard, boardName)) record.boardName = boardName;
  calcChange(record);  // also from older prices when this information has none
  if (!info->bHasBasic) return false;

  const STK_BASIC_PART& basic = info->basic;
  const double h = record.latest > kNearZero ? record.latest : record.prevClose;  // before the opening
  const double totalShares = plausibleOrMissing(basic.dTotalShares);
  const double basicA = plausibleOrMissing(basic.dBasicA);
  const double basicB = plausibleOrMissing(basic.dBasicB);
  const double basicC = plausibleOrMissing(basic.dBasicC);
  record.totalMarketValue = productOrMissing(totalShares, h);
  record.totalShares = totalShares;
  double circulating = 0;
  if (CDataComFun::GetLTG(info, circulating)) record.circulatingShares = plausibleOrMissing(circulating);
  record.pricePerBasicA = isNearZero(basicA) ? 0 : ratioOrMissing(h, basicA);
  record.pe = plausibleOrMissing(centre->GetPeValue(key.market, key.code));
  record.valuePerBasicB = isNearZero(basicB) ? 0 : ratioOrMissing(record.totalMarketValue, basicB);
  record.pb = plausibleOrMissing(centre->GetPbValue(key.market, key.code));

  const auto normal = m_normalDataCache.find(key);
  const bool hasNormal = normal != m_normalDataCache.end();
  const double cash = hasNormal ? normal->second.netcashOperateTtm : DBL_MAX;
  record.valuePerOperateCash =
      (!hasNormal || isNearZero(cash)) ? DBL_MAX : ratioOrMissing(record.totalMarketValue, cash);
  const double dividend = hasNormal ? normal->second.dividendNew : DBL_MAX;
  record.dividendYield = (!hasNormal || isNearZero(h)) ? DBL_MAX : productOrMissing(ratioOrMissing(dividend, h), 100);
  record.valuePerBasicC = isNearZero(basicC) ? DBL_MAX : ratioOrMissing(record.totalMarketValue, basicC);
  record.circulatingMarketValue = productOrMissing(h, record.circulatingShares);
  return true;
}

bool CStockPKDataManager::recvBroadcast(int type, BROADCAST_DATA data) {
  switch (type) {
    case BROADCAST_QUOTE_LOGON:
    case BROADCAST_QUOTE_LOGON2: {
      CComPtr<CDataMgr> centre = pkDataCentre();
      if (!centre) return true;
      // A new trading day: every report value counts as stale, while it stays shown.
      const int date = centre->GetCurDateByMarket(1, nullptr);
      if (date != m_nLastLogonDate) {
        for (auto& entry : m_normalDataCache) entry.second.receivedTicks.clear();
        for (auto& entry : m_financeDataCache)
          for (STOCK_PK_FINANCE_DATA& record : entry.second) record.receivedTicks.clear();
        m_nLastLogonDate = date;
      }
      if (StockPKDialogShowing()) {
        WriteBusCommonLog(kLogonLead, L"connect agin, nDate:%d", date);
        requestQuotePush(m_vecCurStock, false);
        requestQuotePush(m_vecCurStock, true);
      }
      return true;
    }
    case BROADCAST_USER_CHANGED: {
      const bool loadedDefault = loadPkListItemXml();
      const bool loadedUser = loadPKListItemUserSavedXml();
      const bool showing = StockPKDialogShowing();
      if (showing) {
        requestQuotePush(m_vecCurStock, false);
        requestQuotePush(m_vecCurStock, true);
      }
      reloadAfterUserChanged(showing);
      WriteBusCommonLog(kUserLead, L"bSuc:%d, bShowDlg:%d", (loadedDefault && loadedUser) ? 1 : 0, showing ? 1 : 0);
      return true;
    }
    case SCMD_CONFIG_MGR_SYS_CHANGED: {
      const auto* value = dynamic_cast<IBroadcastLParam*>(data.data());
      if (value && (value->m_lParam & 0xFFFFFFFF) != 0) return false;
      WriteBusCommonLog(value ? kConfigWithValueLead : kConfigWithoutValueLead, L"msg:SCMD_CONFIG_MGR_SYS_CHANGED");
      getConfigValue();
      return true;
    }
    case BROADCAST_PK_DIALOG_SHOWN:
      if (StockPKDialogShowing()) return false;  // another dialog still shows the values
      m_normalDataCache.clear();
      m_financeDataCache.clear();
      m_quoteDataCache.clear();
      m_normalCacheOrder.clear();
      m_financeCacheOrder.clear();
      m_quoteCacheOrder.clear();
      return true;
    default: return true;
  }
}

bool CStockPKDataManager::reloadAfterUserChanged(bool dialogShowing) {
  buildVisibleFormulaList(m_vecVisibleFormula);
  buildFormulaKindMaps(m_vecVisibleFormula);
  if (dialogShowing) {
    if (m_bHighLightSel) {
      for (int kind : {0, 1, 2}) calcBestValues(kind);
      emit refreshStockAllData(m_vecCurStock);
    }
    requestStockPKNormalData(m_vecCurStock);
    requestStockPKFinanceData(m_vecCurStock);
  }
  emit refreshFormulaList();
  return true;
}
