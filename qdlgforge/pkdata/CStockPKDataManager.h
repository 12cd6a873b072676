// The one data object of the stock comparison: the comparison-item tree and the user's
// selection (their files: PkFormulaLists.h), the stocks under comparison, the values received
// for them, the quote-push subscription and the cache settings. Views hand it their stocks,
// read its values and repaint on its signals. Everything runs on the Qt UI thread.
#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>
#include <cstdint>
#include <unordered_map>

#include "StockDefine.h"
#include "elementkit/WndToBeNotified.h"
#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdata/PkCacheKey.h"
#include "qdlgforge/pkdata/PkFormulaRecords.h"
#include "qshellkit/IBroadcastClass.h"
#include "qshellkit/IDataRequestDelegate.h"

// The id of a comparison item, 10001 to 10162.
enum STOCK_PK_FORMULA_ID : int32_t {
  STOCK_PK_FORMULA_FIRST = 10001,
  STOCK_PK_FORMULA_LAST = 10162,
};

// Values of one stock from the custom PK report; the value fields come with the answers' parser.
struct STOCK_PK_NORMAL_DATA {
  QMap<int, int> bestFlags;         // by item id
  QMap<int, quint64> receivedTicks;  // by item id, GetTickCount64
};
// Values of one stock and report period from the finance report; fields as above.
struct STOCK_PK_FINANCE_DATA {
  QMap<int, int> bestFlags;
  QMap<int, quint64> receivedTicks;
};
// Values of one stock computed from its quotes; fields with the quote push.
struct STOCK_PK_QUOTE_DATA {
  QMap<int, int> bestFlags;
};

// 17 plain bytes: containers may move it with memcpy.
Q_DECLARE_TYPEINFO(STOCK_DEFINE, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(STOCK_DEFINE)
Q_DECLARE_METATYPE(STOCK_PK_FORMULA_ID)

class QDLGFORGE_EXPORT CStockPKDataManager : public QObject,
                                             public IDataRequestDelegate,
                                             public IBroadcastClass,
                                             public IWndNeedToBeNotified {
  Q_OBJECT

 public:
  // The process's instance, made by the first call (its item files read then).
  static CStockPKDataManager* getInstance();

  // One per process through getInstance; tests make their own.
  CStockPKDataManager();
  ~CStockPKDataManager() override;

  // Item lists and files, over the installation's list and the logon user's file.
  bool loadPkListItemXml();
  bool loadPKListItemUserSavedXml();
  bool savePkListItemUserDataXml();
  void applyUserSavedFormulaItems(QMap<int, bool> selection);
  void buildVisibleFormulaList(QVector<FormulaItem>& out);
  void buildFormulaKindMaps(const QVector<FormulaItem>& visible);
  void getVisibleFormulaTypes(QVector<FormulaType>& out);
  bool getDefaultFormulaItems(QVector<int>& out);
  // The option dialog's new selection; saved, then only what changed is rebuilt and signalled.
  bool applySelectedFormulaItems(const QVector<int>& ids);
  void setHighLightSel(bool on);

  // Stocks and requests.
  bool getSupportPKStock(const STOCK_DEFINE& stock);
  void setCurrentStockPK(const QVector<STOCK_DEFINE>& stocks);
  void removeStockPK(const STOCK_DEFINE& stock);
  void requestStockPKNormalData(const QVector<STOCK_DEFINE>& stocks);
  void requestStockPKFinanceData(const QVector<STOCK_DEFINE>& stocks);
  void getConfigValue();
  void initUrlTemplates();

  // Answers, quote push and broadcasts.
  bool receiveData(unsigned int code, QSharedPointer<IDataBase> data) override;
  bool recvBroadcast(int type, BROADCAST_DATA data) override;
  void requestQuotePush(const QVector<STOCK_DEFINE>& stocks, bool subscribe);
  // Cancels the push of the current stocks (the table is hidden); stocks and caches stay.
  bool stopQuotePush();

  // Best values of the items of one kind (0 quote, 1 normal, 2 finance) among the current stocks.
  void calcBestValues(int kind);

  void emitCurrentSelectedFormulaChanged(STOCK_PK_FORMULA_ID id);
  // The code the report API knows the stock by: "<code>.BJ", ".SH", ".SZ"; empty for others.
  static QString secuCodeOf(const STOCK_DEFINE& stock);

  // ElementKit's notification kind 0: the user's item file is saved.
  bool NotifyToSaveData() override;
  void NotifyToRefresh() override;
  void NotifyStateChanged(int kind, int value) override;

 signals:
  void refreshQuoteData(QVector<STOCK_DEFINE> vecStockDefine);
  void refreshStockPKNormalData(QVector<STOCK_DEFINE> vecStockDefine);
  void refreshStockPKFinanceData(QVector<STOCK_DEFINE> vecStockDefine);
  void refreshStockAllData(QVector<STOCK_DEFINE> vecStockDefine);
  void refreshFormulaList();
  void currentStockPKListChanged();
  void currentSelectedFormulaChanged(STOCK_PK_FORMULA_ID formulaID);

 public:
  QVector<FormulaType> m_vecFormulaType;
  QVector<STOCK_DEFINE> m_vecCurStock;
  QVector<STOCK_DEFINE> m_vecSubscribedStock;
  QVector<FormulaItem> m_vecVisibleFormula;
  QMap<int, FormulaItem> m_mapQuoteFormula;
  QMap<int, FormulaItem> m_mapNormalFormula;
  QMap<int, FormulaItem> m_mapFinanceFormula;
  std::unordered_map<STOCK_DEFINE, STOCK_PK_NORMAL_DATA, PkStockHash> m_normalDataCache;
  std::unordered_map<STOCK_DEFINE, QMap<QString, STOCK_PK_FINANCE_DATA>, PkStockHash> m_financeDataCache;
  std::unordered_map<STOCK_DEFINE, STOCK_PK_QUOTE_DATA, PkStockHash> m_quoteDataCache;
  int32_t m_nValidDurationOfCacheData = 10;  // minutes
  int32_t m_nSameReqFilterTime = 200;        // milliseconds
  bool m_bHighLightSel = false;
  QString m_strNormalUrl;
  QString m_strFinanceUrl;
  QString m_strCurReport = QStringLiteral("2024年报");
};
