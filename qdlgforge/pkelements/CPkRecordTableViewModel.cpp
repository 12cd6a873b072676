/*
 * Presents a vector of saved comparison records as a flat table of COLUMN_COUNT columns, one row
 * per record. data gives the time, a "code  name" text per stock column and an alignment per
 * column. setRecords replaces everything through a model reset, while removeRecord removes one
 * row, so views keep their other rows and persistent indexes.
 */
#include "qdlgforge/pkelements/CPkRecordTableViewModel.h"

CPkRecordTableViewModel::CPkRecordTableViewModel(QObject* parent) : QAbstractTableModel(parent) {}

int CPkRecordTableViewModel::rowCount(const QModelIndex& parent) const {
  // This is a flat table: any valid parent has no children.
  return parent.isValid() ? 0 : m_records.size();
}

int CPkRecordTableViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

Qt::ItemFlags CPkRecordTableViewModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant CPkRecordTableViewModel::data(const QModelIndex& index, int role) const {
  const PkRecordRow* row = index.isValid() ? record(index.row()) : nullptr;
  if (!row) return QVariant();
  const int column = index.column();
  if (role == Qt::DisplayRole) {
    if (column == COLUMN_TIME) return row->time;
    if (column >= COLUMN_FIRST_STOCK && column <= COLUMN_LAST_STOCK) {
      const int position = column - COLUMN_FIRST_STOCK;
      // For example, a record with two stocks gives text in the first two stock columns only. The
      // remaining stock columns are empty, and the view treats empty cells as not clickable.
      if (position >= row->stocks.size()) return QString();
      const PkRecordStock& stock = row->stocks[position];
      // The code and name are joined by two spaces.
      return QString("%1  %2").arg(stock.code, stock.name);
    }
    return QString();
  }
  if (role == Qt::TextAlignmentRole) {
    if (column == COLUMN_TIME) return int(Qt::AlignLeft | Qt::AlignVCenter);
    // Every column but the time is centred, including the empty ones.
    return int(Qt::AlignCenter);
  }
  return QVariant();
}

void CPkRecordTableViewModel::setRecords(QVector<PkRecordRow> records) {
  beginResetModel();
  // Taking the vector by value and swapping hands its contents over without a second copy.
  m_records.swap(records);
  endResetModel();
}

bool CPkRecordTableViewModel::removeRecord(int row) {
  // An out-of-range row returns false and emits no model signals.
  if (row < 0 || row >= m_records.size()) return false;
  beginRemoveRows(QModelIndex(), row, row);
  m_records.remove(row);
  endRemoveRows();
  return true;
}

const PkRecordRow* CPkRecordTableViewModel::record(int row) const {
  // Returns null for any row outside the records, which data() turns into an empty QVariant.
  return row >= 0 && row < m_records.size() ? &m_records[row] : nullptr;
}
