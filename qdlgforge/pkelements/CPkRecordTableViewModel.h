// The rows of the saved-comparison table: one row per saved record, newest first, seven
// columns (time, up to five stocks, operations). The element fills it; the view and its
// delegate read it.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <string>

#include "StockDefine.h"
#include "qdlgforge/QDlgForgeGlobal.h"

// One stock of a saved record, as the market-data centre knew it when the list was loaded.
struct PkRecordStock {
  STOCK_DEFINE stock;
  QString code;
  QString name;
};

struct PkRecordRow {
  std::string uuid;
  QString time;
  QVector<PkRecordStock> stocks;
};

class QDLGFORGE_EXPORT CPkRecordTableViewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum { COLUMN_TIME = 0, COLUMN_FIRST_STOCK = 1, COLUMN_LAST_STOCK = 5, COLUMN_OPERATION = 6, COLUMN_COUNT = 7 };

  explicit CPkRecordTableViewModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Replaces every row inside one model reset.
  void setRecords(QVector<PkRecordRow> records);
  // Removes one row; false for a row out of range.
  bool removeRecord(int row);
  // The row, or null for one out of range.
  const PkRecordRow* record(int row) const;

  QVector<PkRecordRow> m_records;
};
