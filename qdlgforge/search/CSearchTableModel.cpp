/*
 * Serves search results as a flat three-column table: column text for display, one role per field,
 * and the whole item under ItemRole; setItems swaps every row inside a reset.
 */
#include "qdlgforge/search/CSearchTableModel.h"

void registerSearchItemType() {
  // The static local makes the registration run on the first call only.
  static const int s_type = qRegisterMetaType<SEARCH_ITEM>("SEARCH_ITEM");
  Q_UNUSED(s_type);
}

CSearchTableModel::CSearchTableModel(QObject* parent) : QAbstractTableModel(parent) { registerSearchItemType(); }

// Valid parents get no rows, which keeps the model flat.
int CSearchTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_items.size(); }

int CSearchTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant CSearchTableModel::data(const QModelIndex& index, int role) const {
  // Out-of-range rows yield an empty QVariant instead of reaching at().
  if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size()) return QVariant();
  const SEARCH_ITEM& item = m_items.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case 0: return item.code;
        case 1: return item.name;
        case 2: return item.tagText;
        default: return QVariant();
      }
    case CodeRole: return item.code;
    case NameRole: return item.name;
    case TagTextRole: return item.tagText;
    case ItemRole: return QVariant::fromValue(item);
    default: return QVariant();
  }
}

void CSearchTableModel::setItems(const QVector<SEARCH_ITEM>& items) {
  beginResetModel();
  m_items = items;
  endResetModel();
}
