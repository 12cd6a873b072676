// Paints the candidate table of the add-stocks dialog (check image, code and name, category
// tag) and toggles a row's check on a click or Space, refusing new checks while the tag bar is
// full. Colours, font and images come from palette instance 0.
#pragma once

#include <QStyledItemDelegate>

#include "qdlgforge/QDlgForgeGlobal.h"

class QDLGFORGE_EXPORT CStockStyleDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit CStockStyleDelegate(QObject* parent = nullptr);

  // Reads the colours, font and images again (after a skin change).
  void loadPaletteItems();
  void setFull(bool full) { m_bFull = full; }
  bool isFull() const { return m_bFull; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  void drawCellText(QPainter* painter, const QRect& cell, const QString& text) const;

  QColor* m_pSelectedBkColor = nullptr;
  QColor* m_pTextColor = nullptr;
  QColor* m_pTagColor = nullptr;
  QFont* m_pFont = nullptr;
  QImage* m_pCheckedImage = nullptr;
  QImage* m_pUncheckedImage = nullptr;
  QImage* m_pUncheckedFullImage = nullptr;
  bool m_bFull = false;
};
