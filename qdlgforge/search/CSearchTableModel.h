// The search box's results in three columns: code, name, tag text.
#pragma once

#include <QAbstractTableModel>
#include <QVector>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/search/SearchItem.h"

class QDLGFORGE_EXPORT CSearchTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum {
    CodeRole = Qt::UserRole + 1,
    NameRole,
    TagTextRole,
    ItemRole,  // the whole SEARCH_ITEM
  };

  explicit CSearchTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Replaces the rows (a model reset).
  void setItems(const QVector<SEARCH_ITEM>& items);
  // The item of a row inside the model.
  const SEARCH_ITEM& item(int row) const { return m_items.at(row); }

 private:
  QVector<SEARCH_ITEM> m_items;
};
