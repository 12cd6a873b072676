// The add-stocks dialog (dialog type 2): the user picks at most five stocks for the comparison
// table through the search box, the recommendation tab (pairs while nothing is chosen,
// candidates of similar market value, industry and popularity otherwise) or the own-stock
// tab. The chosen stocks are the tag bar's chips; confirming a changed choice writes them into
// the caller's vector (handed in through setDlgParam) and accepts.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVector>
#include <vector>

#include "CUnknown.h"
#include "qdlgforge/dialogbase/CDialogBase.h"
#include "qdlgforge/pkdialogs/StockInfo.h"
#include "qdlgforge/search/SearchItem.h"
#include "qshellkit/IDataRequestDelegate.h"

struct CAddPKStocksDlgUi;
struct PK_CANDIDATE_ROW;
class CDataMgr;
class CStockStyleDelegate;
class CStockTableModel;
struct STK_PER;

struct PK_STOCK_PAIR {
  STOCK_INFO first;   // the row's "SECUCODE"
  STOCK_INFO second;  // the row's "SECUCODE_PK"
};

class QDLGFORGE_EXPORT CAddPKStocksDlg : public CDialogBase, public IDataRequestDelegate {
  Q_OBJECT

 public:
  explicit CAddPKStocksDlg(QWidget* parent = nullptr);
  ~CAddPKStocksDlg() override;

  // `param`: a CPackager<std::vector<_STOCK_DEFINE>*> over the caller's stocks, which receive
  // the result. False (nothing changed) for anything else or without a market-data centre.
  bool setDlgParam(const void* param) override;
  QString qssFile() override;
  bool recvBroadcast(int type, BROADCAST_DATA data) override;
  bool receiveData(unsigned int code, QSharedPointer<IDataBase> data) override;

  // The record's name (GB18030, read within its 32 bytes); empty when it does not read.
  static QString readStockName(const STK_PER* info);

  // Shows tab 0 (recommendations) or 1 (own stocks) and fills it.
  void switchTab(int tab);
  int currentTab() const { return m_curTab; }
  const CAddPKStocksDlgUi& widgets() const { return *m_pUi; }
  CStockTableModel* stockModel() const { return m_pStockModel; }
  CStockStyleDelegate* stockDelegate() const { return m_pStockDelegate; }
  const QVector<PK_STOCK_PAIR>& pairs() const { return m_pkPairs; }
  int pairPageCount() const { return m_pkPageCount; }
  const QSet<QString>& pendingUrls() const { return m_pendingUrls; }
  const QSet<QString>& pendingPairUrls() const { return m_pendingPairUrls; }
  const QVector<QWidget*>& pairRows() const { return m_pkGroupWidgets; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private slots:
  void on_dlgCloseBtn_clicked();
  void on_btnRecommend_clicked();
  void on_btnSelfStocks_clicked();
  void on_btnChangeBatch_clicked();
  void on_btnConfirm_clicked();
  void on_btnCancel_clicked();

 private:
  // Writes `keys` into the caller's vector and accepts when they differ from it; else rejects.
  void applyStocks(const std::vector<STOCK_DEFINE>& keys);
  void loadSelfStocks();
  void onSearchItemSelected(const SEARCH_ITEM& item);
  bool onStockCheckChanged(const STOCK_INFO& info, bool selected);
  void onCapacityChanged(bool bFull);
  void showCandidates(const QVector<PK_CANDIDATE_ROW>& rows);
  // The table shows recommended candidates: the recommendation tab with a chosen stock.
  bool showsCandidates() const;

  // Recommendations.
  void requestRecommendLists();
  void requestPkPairs();
  void sendRecommendRequest(const QString& url, const QString& key);
  // The data centre's base URL; empty (logged once) when its address is not set, which the
  // recommendation tab then says.
  QString dataCentreBase(CDataMgr* centre);
  void updateNoDataState();
  bool onUrlAnswer(IUnknown* object);
  bool parseRecommendAnswer(const QByteArray& body, const QString& key);
  bool stockFromSecuCode(STOCK_INFO& out, const QString& secucode) const;
  void fillRecommendList(const QJsonArray& data, QList<STOCK_INFO>& list, const QString& column) const;
  void fillPairs(const QJsonArray& data);
  void distributeRecommendations();
  void onPairSelected();

  CAddPKStocksDlgUi* m_pUi = nullptr;
  CStockStyleDelegate* m_pStockDelegate = nullptr;
  CStockTableModel* m_pStockModel = nullptr;
  std::vector<_STOCK_DEFINE>* m_pResultStocks = nullptr;
  QVector<QWidget*> m_pkGroupWidgets;
  // Requests sent and not answered: pairs and lists apart, so that one kind's answers (or a
  // lost one) never hold back the other's.
  QSet<QString> m_pendingPairUrls;
  QSet<QString> m_pendingUrls;  // the list requests of the current base stock
  QVector<PK_STOCK_PAIR> m_pkPairs;
  int m_pkPage = 1;
  int m_pkPageCount = 1;
  QString m_lastFilter;
  QList<STOCK_INFO> m_marketCapStocks;
  QList<STOCK_INFO> m_industryStocks;
  QList<STOCK_INFO> m_hotStocks;
  int m_curTab = 0;
  bool m_noDataCentre = false;
};
