// The stock PK dialog (factory type 1): opened by a host for one stock (a
// CPackager<_STOCK_DEFINE> parameter), it shows the comparison of up to five stocks on its PK
// detail page and the saved comparisons on its PK history page. It saves the stocks under
// comparison as a record of the market-data centre (adding one, or updating the record it was
// reopened from), tells the client through broadcast 10028 whether a PK dialog shows, and keeps
// its last normal size in the general configuration ("StocksPKDlg" / "StocksPKDlgSize").
#pragma once

#include <QSize>
#include <QVector>
#include <cstdint>
#include <functional>
#include <string>

#include "StockDefine.h"
#include "qdlgforge/dialogbase/CDialogBase.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdialogs/CStocksPKDlgUi.h"

class QLabel;

class QDLGFORGE_EXPORT CStocksPKDlg : public CDialogBase {
  Q_OBJECT

 public:
  // Its elements show `manager`'s comparison; the manager outlives the dialog.
  explicit CStocksPKDlg(CStockPKDataManager& manager, QWidget* parent = nullptr);
  ~CStocksPKDlg() override;

  // A CPackager<_STOCK_DEFINE>: the comparison starts anew with that one stock. Anything else
  // (or null) is refused and the stocks stay.
  bool setDlgParam(const void* param) override;
  QString qssFile() override;
  // 135 restyles, 183 (another user) closes, 244 (records changed) reloads a visible history;
  // every type then goes on to the frame.
  bool recvBroadcast(int type, BROADCAST_DATA data) override;

  // 0 PK detail, any other PK history.
  void setCurrentPage(int page);
  // The stored size, each side taken only when it reaches the minimum (650 x 380).
  void loadDialogSize();
  // A toast in the dialog's centre for `ms` milliseconds.
  void showShortTimeTip(const QString& text, int ms);
  // Broadcast 10028 (1 shown, 0 hidden) posted on the market-data centre's receiver window.
  void postPkDialogShown(bool shown);

  // Milliseconds of a monotonic clock (the save guard); tests set their own.
  std::function<int64_t()> m_clock;

  CStocksPKDlgUi ui;
  QLabel* m_shortTimeTip = nullptr;
  std::string m_currentRecordUuid;
  int64_t m_lastSaveClickMs = 0;
  int m_currentPage = 0;
  QSize m_dialogSize{850, 600};
  bool m_firstShow = true;

 public slots:
  void on_btnPKDetail_clicked();
  void on_btnPKHistory_clicked();
  void on_btnSaveRecord_clicked();
  void onShowPkRecordDetail(QVector<STOCK_DEFINE> vecStocks, std::string strUuid);
  void hideShortTimeTip();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  CStockPKDataManager& m_manager;

  // The stocks go to the comparison table, which hands them to the data manager.
  void showStocks(const QVector<STOCK_DEFINE>& stocks);
  void centreOnCursorScreen();
};
