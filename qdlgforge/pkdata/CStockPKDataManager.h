// The one data object of the stock comparison: the comparison-item tree and the user's
// selection (their files: PkFormulaLists.h), the stocks under comparison, the values received
// for them, the quote-push subscription and the cache settings. Views hand it their stocks,
// read its values and repaint on its signals. Everything runs on the Qt UI thread.
#pragma once

#include <QMap>
#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>
#include <cfloat>
#include <cstdint>
#include <unordered_map>
#include <deque>

#include "StockDefine.h"
#include "platform/win32/com.h"
#include "elementkit/WndToBeNotified.h"
#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdata/PkCacheKey.h"
#include "qdlgforge/pkdata/PkDataRecords.h"
#include "qdlgforge/pkdata/PkFormulaRecords.h"
#include "qshellkit/IBroadcastClass.h"
#include "qshellkit/IDataRequestDelegate.h"

// The id of a comparison item, 10001 to 10162.
enum STOCK_PK_FORMULA_ID : int32_t {
  STOCK_PK_FORMULA_FIRST = 10001,
  STOCK_PK_FORMULA_LAST = 10162,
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
  // The process's instance, made by the first call (its item files read then). Taken where a
  // dialog is made, which hands it down to its elements.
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

  // Stocks and requests (CStockPKDataManagerRequests.cpp).
  // Reads the cache validity and the same-URL filter time from the system configuration.
  bool getConfigValue();
  // The two report URL templates over the centre's "datahub_domain_name"; false without a centre.
  bool initUrlTemplates();
  // The A shares of `stocks` (Shanghai, Shenzhen, Beijing), each once, at most 6, in order.
  bool getSupportPKStock(const QVector<STOCK_DEFINE>& stocks, QVector<STOCK_DEFINE>& out);
  // New stocks and report period: push subscription, report requests, best values, signals.
  void setCurrentStockPK(const QVector<STOCK_DEFINE>& stocks, const QString& reportName, bool force = true);
  // The same with the report period kept as it is.
  void setCurrentStockPK(const QVector<STOCK_DEFINE>& stocks) { setCurrentStockPK(stocks, m_strCurReport, true); }
  void removeStockPK(const STOCK_DEFINE& stock);
  // One report request over whatever of `stocks` is due; true when it was handed over.
  bool requestStockPKNormalData(const QVector<STOCK_DEFINE>& stocks);
  bool requestStockPKFinanceData(const QVector<STOCK_DEFINE>& stocks);
  // The items of the kind that each stock lacks or holds stale.
  void collectNormalItemsToRequest(const QMap<int, FormulaItem>& items, const QVector<STOCK_DEFINE>& stocks,
                                   QMap<STOCK_DEFINE, QMap<int, FormulaItem>>& out);
  void collectFinanceItemsToRequest(const QMap<int, FormulaItem>& items, const QVector<STOCK_DEFINE>& stocks,
                                    QMap<STOCK_DEFINE, QMap<int, FormulaItem>>& out);
  // "=%22<code>%22" for one stock, " in (...)" for more, before escaping; empty for none.
  static QString buildSecuCodeFilter(const QVector<STOCK_DEFINE>& stocks);
  // The items' columns in ascending id order, joined with ",".
  static QString joinReqTypeColumns(const QMap<int, FormulaItem>& items);
  // The URL with every "%" as "*", as the log shows it.
  static QString urlForLog(const QString& url);

  // Answers (CStockPKDataManagerAnswers.cpp).
  bool receiveData(unsigned int code, QSharedPointer<IDataBase> data) override;
  bool onReceiveHttpData(IUnknown* answer);
  // Only the rows of `askedCodes` are read (null: of every stock), at most kPkMostAnswerRows.
  bool parseStockPKNormalData(const QByteArray& json, QVector<STOCK_DEFINE>& answered,
                              const QVector<QByteArray>* askedCodes = nullptr);
  bool parseStockPKFinanceData(const QByteArray& json, const QString& reportName, QVector<STOCK_DEFINE>& answered,
                               const QVector<QByteArray>* askedCodes = nullptr);
  // The security codes a request's key names in its filter ("600000.SH"), in order.
  static QVector<QByteArray> askedSecuCodes(const QString& key);
  // "600000.SH" into market 1 and code "600000"; "SZ" and "BJ" are market 0; others fail.
  static bool parseSecuCode(STOCK_DEFINE& out, const QString& text);
  bool filterCurrentStocks(const QVector<STOCK_DEFINE>& answered, QVector<STOCK_DEFINE>& out);

  // Quote push and broadcasts (CStockPKDataManagerQuotes.cpp).
  bool recvBroadcast(int type, BROADCAST_DATA data) override;
  bool requestQuotePush(const QVector<STOCK_DEFINE>& stocks, bool subscribe);
  // Cancels the push of the current stocks (the table is hidden); stocks and caches stay.
  bool stopQuotePush();
  bool onReceiveQuoteData(IUnknown* answer);
  bool calcQuoteDerivedValues(const STOCK_DEFINE& stock);
  bool reloadAfterUserChanged(bool dialogShowing);

  // Values, formatting and best values (CStockPKDataManagerValues.cpp).
  // 0 quote, 1 normal, 2 finance.
  int getFormulaKind(int id);
  FormulaItem getFormulaItem(int id);
  bool getStockQuoteData(const STOCK_DEFINE& stock, STOCK_PK_QUOTE_DATA& out);
  bool getStockNormalData(const STOCK_DEFINE& stock, STOCK_PK_NORMAL_DATA& out);
  bool getStockFinanceData(const STOCK_DEFINE& stock, const QString& reportName, STOCK_PK_FINANCE_DATA& out);
  // The item's text ("--" when missing); `value` (may be null) gets its number or DBL_MAX.
  QString formatQuoteValue(int id, const STOCK_PK_QUOTE_DATA& data, double* value);
  QString formatNormalValue(int id, const STOCK_PK_NORMAL_DATA& data, double* value);
  QString formatFinanceValue(int id, const STOCK_PK_FINANCE_DATA& data, double* value);
  // Best values of the items of one kind (0 quote, 1 normal, 2 finance) among the current
  // stocks; false when highlighting is off.
  bool calcBestValues(int kind);
  // highLightType 1 highest, 2 lowest, 3 lowest non-negative; ties within 0.000001 all best.
  static bool findBestStocks(const QMap<STOCK_DEFINE, double>& values, int highLightType, QVector<STOCK_DEFINE>& best);
  void applyBestFlags(const QMap<STOCK_DEFINE, QMap<int, int>>& flags, int kind);

  void emitCurrentSelectedFormulaChanged(STOCK_PK_FORMULA_ID id);
  // The code the report API knows the stock by: "<code>.BJ", ".SH", ".SZ"; empty for others.
  static QString secuCodeOf(const STOCK_DEFINE& stock);

  // ElementKit's notification kind 0: the user's item file is saved (not while the file did
  // not read and the user has chosen nothing since).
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
  // Read by the views and tests; changed only through the operations above.
  const QVector<FormulaType>& formulaTypes() const { return m_vecFormulaType; }
  const QVector<FormulaItem>& visibleFormulas() const { return m_vecVisibleFormula; }
  const QMap<int, FormulaItem>& quoteFormulas() const { return m_mapQuoteFormula; }
  const QMap<int, FormulaItem>& normalFormulas() const { return m_mapNormalFormula; }
  // The stocks under comparison, in column order, and those whose push is subscribed.
  const QVector<STOCK_DEFINE>& currentStocks() const { return m_vecCurStock; }
  const QVector<STOCK_DEFINE>& subscribedStocks() const { return m_vecSubscribedStock; }
  // The report period of the finance values shown now.
  const QString& currentReport() const { return m_strCurReport; }
  bool highLightSel() const { return m_bHighLightSel; }
  int validDurationOfCacheData() const { return m_nValidDurationOfCacheData; }
  int sameRequestFilterTime() const { return m_nSameReqFilterTime; }

  // The key name of each report's requests; the answer's key starts with it.
  static constexpr char kNormalRequestKey[] = "stock_pk_normal";
  static constexpr char kFinanceRequestKey[] = "stock_pk_finance";

 private:
  // Tests lay out cases in the state directly (qdlgforge/tests/PkManagerState.h).
  friend struct CPkManagerState;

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

  // Insertion order of each cache's stocks (the hash maps keep none), for the bound of 80.
  std::deque<STOCK_DEFINE> m_normalCacheOrder;
  std::deque<STOCK_DEFINE> m_financeCacheOrder;
  std::deque<STOCK_DEFINE> m_quoteCacheOrder;
  int m_nLastLogonDate = 0;        // market date of the last quote log-on
  bool m_bUserFileUnread = false;  // the user file did not read; the exit save leaves it
};
