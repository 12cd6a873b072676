// The PK history page: every comparison the user saved in the market-data centre, newest first,
// with its time, up to five stocks (a click shows the stock in the host client) and the
// operations "PK详情" (reopen the comparison) and delete (at once, no question). It keeps no copy
// between showings: the rows are read again on every show and when the host asks.
#pragma once

#include <QVector>
#include <QWidget>
#include <string>

#include "StockDefine.h"
#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"

// The uuid of a saved record travels with the reopen signal.
Q_DECLARE_METATYPE(std::string)

class QVBoxLayout;
class CPkRecordHeaderView;
class CPkRecordTableView;
class CPkRecordTableViewModel;
class CPkRecordTableViewStyleDelegate;

class QDLGFORGE_EXPORT CElementPkHistoryRecords : public QWidget {
  Q_OBJECT

 public:
  explicit CElementPkHistoryRecords(QWidget* parent = nullptr);

  // Reads every record from the market-data centre again; without a centre the rows stay.
  void refreshRecords();
  // Re-reads the palette entries of the header and the cells (the skin changed).
  void updateStyle();

  // The parameter text of the element command that shows a stock in the host client; the code
  // is escaped, so no code text can add elements of its own.
  static std::string stockCommandParams(const std::string& code, int market);

  QVBoxLayout* m_layout = nullptr;
  CPkRecordTableView* m_tableView = nullptr;
  CPkRecordTableViewModel* m_model = nullptr;
  CPkRecordTableViewStyleDelegate* m_delegate = nullptr;
  CPkRecordHeaderView* m_header = nullptr;

 signals:
  void showPkRecordDetail(QVector<STOCK_DEFINE> vecStocks, std::string strUuid);

 public slots:
  void onRecordDetailClicked(int nRow);
  void onRecordDeleteClicked(int nRow);
  void onRecordStockClicked(int nRow, int nCol);

 protected:
  void showEvent(QShowEvent* event) override;
};
