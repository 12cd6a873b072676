#include "qdlgforge/pkdata/CStockPKDataManager.h"

#include <QSet>

#include "datahub/DataComFun.h"
#include "qdlgforge/pkdata/PkFormulaLists.h"
#include "qshellkit/BroadcastTypes.h"

CStockPKDataManager* CStockPKDataManager::getInstance() {
  static CStockPKDataManager instance;
  return &instance;
}

CStockPKDataManager::CStockPKDataManager() {
  qRegisterMetaType<STOCK_DEFINE>("STOCK_DEFINE");
  qRegisterMetaType<QVector<STOCK_DEFINE>>("QVector<STOCK_DEFINE>");
  qRegisterMetaType<STOCK_PK_FORMULA_ID>("STOCK_PK_FORMULA_ID");
  getConfigValue();
  addRegisterBroadTypes(QSet<int>{BROADCAST_USER_CHANGED, BROADCAST_QUOTE_LOGON, BROADCAST_QUOTE_LOGON2,
                                  BROADCAST_PK_DIALOG_SHOWN, SCMD_CONFIG_MGR_SYS_CHANGED});
  if (CWndToBeNotifiedInterfaceMgr* notified = CWndToBeNotifiedInterfaceMgr::GetInstance())
    notified->SetToBoNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, this);
  initUrlTemplates();
  // A missing file leaves the lists empty or at their defaults; each is logged where it failed.
  loadPkListItemXml();
  loadPKListItemUserSavedXml();
  buildVisibleFormulaList(m_vecVisibleFormula);
  buildFormulaKindMaps(m_vecVisibleFormula);
}

CStockPKDataManager::~CStockPKDataManager() {
  // Null once ElementKit's manager has gone at the process's end.
  if (CWndToBeNotifiedInterfaceMgr* notified = CWndToBeNotifiedInterfaceMgr::GetInstance())
    notified->RemoveNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, this);
}

bool CStockPKDataManager::stopQuotePush() {
  requestQuotePush(m_vecCurStock, false);
  m_vecSubscribedStock.clear();
  return true;
}

void CStockPKDataManager::emitCurrentSelectedFormulaChanged(STOCK_PK_FORMULA_ID id) {
  emit currentSelectedFormulaChanged(id);
}

QString CStockPKDataManager::secuCodeOf(const STOCK_DEFINE& stock) {
  const STOCK_DEFINE key = pkCacheKeyOf(stock);  // a terminated code
  const QString code = QString::fromLatin1(key.code);
  if (CDataComFun::IsBJAGu(key.code, key.market)) return QStringLiteral("%1.BJ").arg(code);
  if (!CDataComFun::IsAGu(key.market, key.code)) return QString();
  return code + (key.market == 1 ? QStringLiteral(".SH") : QStringLiteral(".SZ"));
}

bool CStockPKDataManager::NotifyToSaveData() {
  // A user file that did not read is written again only by the user's own next choice.
  if (m_bUserFileUnread) return false;
  return savePkListItemUserDataXml();
}

void CStockPKDataManager::NotifyToRefresh() {}

void CStockPKDataManager::NotifyStateChanged(int, int) {}
