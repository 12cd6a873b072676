/*
 * Shows the pointing hand and remembers the hovered cell only over cells where a click does
 * something. isClickable decides this from the model's text for stock columns and from the
 * delegate's button and icon rectangles for the operation column.
 */
#include "qdlgforge/pkelements/CPkRecordTableView.h"

#include <QMouseEvent>

#include "qdlgforge/pkelements/CPkRecordTableViewModel.h"
#include "qdlgforge/pkelements/CPkRecordTableViewStyleDelegate.h"

CPkRecordTableView::CPkRecordTableView(QWidget* parent) : QTableView(parent) {}

void CPkRecordTableView::setStyleDelegate(CPkRecordTableViewStyleDelegate* delegate) {
  m_delegate = delegate;
  setItemDelegate(delegate);
}

bool CPkRecordTableView::isClickable(const QModelIndex& index, const QPoint& point) const {
  if (!index.isValid()) return false;
  const int column = index.column();
  if (column >= CPkRecordTableViewModel::COLUMN_FIRST_STOCK && column <= CPkRecordTableViewModel::COLUMN_LAST_STOCK)
    return !index.data(Qt::DisplayRole).toString().isEmpty();
  if (column == CPkRecordTableViewModel::COLUMN_OPERATION) {
    const QRect cell = visualRect(index);
    return CPkRecordTableViewStyleDelegate::detailButtonRect(cell).contains(point) ||
           CPkRecordTableViewStyleDelegate::deleteIconRect(cell).contains(point);
  }
  return false;
}

void CPkRecordTableView::setHover(const QModelIndex& index) {
  // Both the old and the new cell are repainted, so the old one loses its hover look. The
  // persistent index becomes invalid by itself if its row is removed.
  const QModelIndex previous = m_hoverIndex;
  m_hoverIndex = index;
  if (previous.isValid()) update(previous);
  if (index.isValid()) update(index);
}

void CPkRecordTableView::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (isClickable(index, event->pos())) {
    viewport()->setCursor(Qt::PointingHandCursor);
    setHover(index);
  } else {
    viewport()->unsetCursor();
    setHover(QModelIndex());
  }
  // The base handler still runs, so the default mouse handling is kept.
  QTableView::mouseMoveEvent(event);
}

void CPkRecordTableView::leaveEvent(QEvent* event) {
  setHover(QModelIndex());
  viewport()->unsetCursor();
  QTableView::leaveEvent(event);
}
