// The comparison table's model: row 0 the header, then one row per visible comparison item
// grouped as the data manager's item tree groups them (a section row "财务指标" before the
// finance sub-groups); column 0 the group, column 1 the item, one column per stock and a last
// column for adding stocks. Cells hold the texts the data manager formats, the best flag and
// the price direction.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include "StockDefine.h"
#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pklist/StockPKRow.h"

class CStockPKDataManager;

enum StockPKRole {
  StockPKSectionRole = Qt::UserRole + 1,    // bool: the row is the section row
  StockPKBestRole = Qt::UserRole + 2,       // bool: highlighting is on and the cell is best
  StockPKDirectionRole = Qt::UserRole + 3,  // int: 1 up, -1 down, 0 otherwise
};

class QDLGFORGE_EXPORT StockPKModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit StockPKModel(CStockPKDataManager& manager, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Lays the rows out again from the visible item tree and recomputes every cell (a reset).
  void rebuildRows();
  // Recomputes the columns of `stocks` (every stock column when empty); with `notify` their
  // cells are announced by one dataChanged.
  void refreshCells(const QVector<STOCK_DEFINE>& stocks, bool notify);
  // Replaces the stock columns.
  void setStocks(const QVector<STOCK_DEFINE>& stocks);
  // Empties the cells, and with `removeColumns` drops every stock column.
  void clearStocks(bool removeColumns);
  // Drops the stock column of `position` (column - 2) together with its cells, so the columns
  // after it keep their own values; false for a position that is no stock column.
  bool removeStockAt(int position);
  // The item id of data row `row`; 0 for the header row, a section row or beyond the rows.
  int formulaIdAt(int row) const;

  QVector<StockPKRow> m_vecRow;
  QVector<STOCK_DEFINE> m_vecStock;
  QString m_strReport = QStringLiteral("2024年报");
  bool m_bHasFinanceSection = true;

 private:
  CStockPKDataManager& m_manager;

  QString headerText(int column) const;
  void appendGroupRows(const QString& groupName, const QVector<FormulaItem>& items);
};
