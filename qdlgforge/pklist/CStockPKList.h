// The comparison table of the stock PK page ("widgetPkList"): one row per visible comparison
// item, one column per stock (at most five), a header row with the stocks and an add column.
// Columns 0 and 1 and the header row stay in place while the values scroll (CFrozenTableView).
// The report period of the finance items is picked in a list in the section row.
#pragma once

#include <QModelIndex>
#include <QString>
#include <QVector>

#include "StockDefine.h"
#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pklist/CFrozenTableView.h"
#include "qdlgforge/pklist/PkReportPeriods.h"
#include "qshellkit/CKWWidget.h"

class CExComboBox;
class QLabel;
class QTableView;
class StockPKDelegate;
class StockPKModel;
struct CStockPKListUi;

class QDLGFORGE_EXPORT CStockPKList : public CKWWidget {
  Q_OBJECT

 public:
  // Hands its stocks to `manager` and shows its values; the manager outlives the table.
  explicit CStockPKList(CStockPKDataManager& manager, QWidget* parent = nullptr);
  ~CStockPKList() override;

  // Shows `stocks` the market-data centre knows (at most five) and hands them to the data
  // manager; with `resetSelection` the first item row becomes the selected one.
  void setStocks(const QVector<STOCK_DEFINE>& stocks, bool resetSelection);

  bool recvBroadcast(int type, BROADCAST_DATA data) override;

  // For the host and tests.
  CFrozenTableView* tableView() const;
  QTableView* frozenTableView() const;
  QTableView* frozenTopTableView() const;
  QTableView* frozenTopLeftTableView() const;
  CExComboBox* reportComboBox() const { return m_pReportComboBox; }
  StockPKModel* model() const { return m_pModel; }
  StockPKDelegate* delegate() const { return m_pDelegate; }
  QLabel* tipLabel() const { return m_pTipLabel; }
  QString reportPeriod() const { return m_strReportPeriod; }
  QVector<STOCK_DEFINE> stocks() const { return m_vecStock; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  QString qssFile() override;

 private slots:
  void onReportPeriodChanged(int index);
  void onAddStockColumn();
  void onRemoveColumn(int nCol);
  void onToggleHighlight();
  void onOpenSettings();
  void onJumpToStock(int nCol);
  void onDataRefreshed(QVector<STOCK_DEFINE> vecStockDefine);
  void onFormulaListRefreshed();
  void onSignalUpdateIndex(QModelIndex index);
  void onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);

 private:
  void initTable();
  void updateReportPeriods();
  void updateGroupSpans();
  // The item columns' widths and the heading row's height (a new row layout resets them), and
  // the panes laid out again.
  void updateFrozenTableGeometry();
  // The data manager takes the stocks and the period.
  void handStocks();
  STOCK_DEFINE stockOfColumn(int nCol) const;

  CStockPKDataManager& m_manager;
  CStockPKListUi* m_pUi = nullptr;
  QLabel* m_pTipLabel = nullptr;
  StockPKModel* m_pModel = nullptr;
  StockPKDelegate* m_pDelegate = nullptr;
  CExComboBox* m_pReportComboBox = nullptr;
  QString m_strReportPeriod;
  QVector<STOCK_DEFINE> m_vecStock;
  int m_nComboRow = -1;
  bool m_bStocksHanded = false;
};
