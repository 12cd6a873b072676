// Paints the saved-comparison table's cells (time, stock links, the "PK详情" button and the
// delete icon of the operation column) and turns mouse releases into the three click signals.
// Colours, font and icon come from palette instance 0; an entry that is missing leaves out
// what it would draw.
#pragma once

#include <QRect>
#include <QStyledItemDelegate>

#include "qdlgforge/QDlgForgeGlobal.h"

class QAbstractItemView;

class QDLGFORGE_EXPORT CPkRecordTableViewStyleDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit CPkRecordTableViewStyleDelegate(QAbstractItemView* view);

  // Re-reads the palette entries (the skin changed).
  void updateStyle();

  // The operation cell's two targets for a cell rectangle: the button, 40 x 28, and the icon,
  // 12 x 14, with equal gaps g = (width - 52) / 3 before, between and after them.
  static QRect detailButtonRect(const QRect& cell);
  static QRect deleteIconRect(const QRect& cell);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 signals:
  void detailClicked(int nRow);
  void deleteClicked(int nRow);
  void stockClicked(int nRow, int nCol);

 private:
  void paintLines(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
  bool scrollBarShown() const;

  QAbstractItemView* m_view;
  QColor* m_textColor = nullptr;
  QColor* m_linkColor = nullptr;
  QColor* m_lineColor = nullptr;
  QFont* m_font = nullptr;
  QImage* m_deleteIcon = nullptr;
};
