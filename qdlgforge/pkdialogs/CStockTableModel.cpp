/*
 * Holds the candidate rows and serves them in four columns: the check state on column 0, and code,
 * name and category as display text on columns 1 to 3. Only a check change goes through setData,
 * which asks changeStockSelectedStatus first. setRows replaces everything, and uncheckStock clears
 * a check without asking.
 */
#include "qdlgforge/pkdialogs/CStockTableModel.h"

CStockTableModel::CStockTableModel(QObject* parent) : QAbstractTableModel(parent) {
  // Registers STOCK_INFO so it can travel in a QVariant or a queued connection.
  qRegisterMetaType<STOCK_INFO>("STOCK_INFO");
}

// The table is flat: no index has children.
int CStockTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int CStockTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant CStockTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return QVariant();
  const PK_CANDIDATE_ROW& row = m_rows.at(index.row());
  if (index.column() == 0 && role == Qt::CheckStateRole) return row.selected ? Qt::Checked : Qt::Unchecked;
  if (role != Qt::DisplayRole) return QVariant();
  switch (index.column()) {
    case 1: return row.code;
    case 2: return row.name;
    case 3: return row.category;
    default: return QVariant();
  }
}

Qt::ItemFlags CStockTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool CStockTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= m_rows.size() || index.column() != 0 || role != Qt::CheckStateRole)
    return false;
  const bool selected = value.toInt() == Qt::Checked;
  PK_CANDIDATE_ROW& row = m_rows[index.row()];
  // Setting the state a row already has changes nothing and asks no one.
  if (selected == row.selected) return false;
  if (!emit changeStockSelectedStatus(row.info(), selected)) return false;
  // The answer may have changed the rows (a full bar refusing shows a tip): look again.
  if (index.row() >= m_rows.size()) return false;
  m_rows[index.row()].selected = selected;
  // Only the check role of the one cell is reported as changed.
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

void CStockTableModel::setRows(const QVector<PK_CANDIDATE_ROW>& rows) {
  beginResetModel();
  m_rows = rows;
  endResetModel();
}

void CStockTableModel::uncheckStock(STOCK_DEFINE stock) {
  for (int i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].stock != stock) continue;
    // Only a checked row changes, so unchecking a stock twice emits nothing.
    if (m_rows[i].selected) {
      m_rows[i].selected = false;
      const QModelIndex cell = index(i, 0);
      emit dataChanged(cell, cell, {Qt::CheckStateRole});
    }
    return;  // only the first row with the key
  }
}
