// The candidate stocks of the add-stocks dialog: a check box, code, name and category per
// row. Checking asks whoever answers changeStockSelectedStatus (the dialog, which asks the tag
// bar); the row changes only when the answer is true.
#pragma once

#include <QAbstractTableModel>
#include <QVector>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdialogs/StockInfo.h"

struct PK_CANDIDATE_ROW {
  STOCK_DEFINE stock;
  QString name;
  QString code;
  QString category;  // "市值相近", "行业相似", "热门对比"; empty on the self-stock tab
  bool selected = false;

  STOCK_INFO info() const { return STOCK_INFO{stock, name}; }
};

class QDLGFORGE_EXPORT CStockTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CStockTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Replaces the rows (a model reset).
  void setRows(const QVector<PK_CANDIDATE_ROW>& rows);
  const QVector<PK_CANDIDATE_ROW>& rows() const { return m_rows; }

 public slots:
  // Clears the check of the first row with the key (the tag bar removed the stock).
  void uncheckStock(STOCK_DEFINE stock);

 signals:
  // Answered by a direct connection: false keeps the row as it was.
  bool changeStockSelectedStatus(STOCK_INFO stockInfo, bool bSelected);

 private:
  QVector<PK_CANDIDATE_ROW> m_rows;
};
