/*
 * Draws each cell of the saved-record table from the model's display text and the palette entries,
 * and hit-tests mouse releases against the same rectangles it paints, so the drawn targets and the
 * click targets stay in step. The constructor reads the palette once. A skin change needs another
 * updateStyle call before painting picks it up. Painting reads only the display role, so what the
 * model puts there is what appears.
 */
#include "qdlgforge/pkelements/CPkRecordTableViewStyleDelegate.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "qdlgforge/pkelements/CPkRecordTableViewModel.h"
#include "qshellkit/CKWPaletteLoad.h"

CPkRecordTableViewStyleDelegate::CPkRecordTableViewStyleDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), m_view(view) {
  updateStyle();
}

void CPkRecordTableViewStyleDelegate::updateStyle() {
  // Every pointer is cleared first, so when the palette instance is gone, each draw below is
  // skipped rather than using pointers from an earlier palette.
  m_textColor = m_linkColor = m_lineColor = nullptr;
  m_font = nullptr;
  m_deleteIcon = nullptr;
  if (!CKWPaletteLoad::instanceExists(KWAPP_PALETTE_FIRST)) return;
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  m_textColor = palette->getCustomColor("qDlg.normalTextColor");
  m_linkColor = palette->getCustomColor("addPKStocksDlg.btnChangeBatch");
  m_lineColor = palette->getCustomColor("qDlg.borderColor");
  m_font = palette->getCustomFont("TextFont.Font9");
  m_deleteIcon = palette->getCustomImage("dialog.delete");
}

QRect CPkRecordTableViewStyleDelegate::detailButtonRect(const QRect& cell) {
  // For a 130-pixel cell the gap is (130 - 52) / 3 = 26: the button spans 26..66, the icon
  // 92..104, and 26 pixels remain after it. A cell narrower than 52 gives a negative gap.
  const int gap = (cell.width() - 52) / 3;
  return QRect(cell.left() + gap, cell.center().y() - 14, 40, 28);
}

QRect CPkRecordTableViewStyleDelegate::deleteIconRect(const QRect& cell) {
  const int gap = (cell.width() - 52) / 3;
  return QRect(cell.left() + 2 * gap + 40, cell.center().y() - 7, 12, 14);
}

bool CPkRecordTableViewStyleDelegate::scrollBarShown() const {
  return m_view && m_view->verticalScrollBar() && m_view->verticalScrollBar()->isVisible();
}

void CPkRecordTableViewStyleDelegate::paintLines(QPainter* painter, const QRect& cell, const QModelIndex& index) const {
  // Each cell draws only its own right and bottom edges. The right edge is left off the operation
  // column unless the scroll bar shows. The last row's bottom line is left off when the scroll bar
  // shows.
  const bool lastRow = index.row() >= index.model()->rowCount() - 1;
  const bool scrollBar = scrollBarShown();
  QPen pen(*m_lineColor);
  pen.setCosmetic(true);
  pen.setStyle(Qt::SolidLine);
  painter->setPen(pen);
  if (index.column() != CPkRecordTableViewModel::COLUMN_OPERATION || scrollBar) {
    // Lines run one pixel past the cell so neighbouring cells' lines join. On the last row without
    // a scroll bar, the right edge stops at the cell's bottom instead.
    const int bottom = lastRow && !scrollBar ? cell.bottom() : cell.bottom() + 1;
    painter->drawLine(cell.right(), cell.top(), cell.right(), bottom);
  }
  if (!(lastRow && scrollBar)) painter->drawLine(cell.left(), cell.bottom(), cell.right() + 1, cell.bottom());
}

void CPkRecordTableViewStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  const QRect cell = option.rect;
  painter->save();
  // Lines go down before the text and icon. Without a line colour the cell has no grid lines at
  // all.
  if (m_lineColor) paintLines(painter, cell, index);
  painter->setRenderHint(QPainter::Antialiasing, true);
  const int column = index.column();
  const QString text = index.data(Qt::DisplayRole).toString();
  if (column == CPkRecordTableViewModel::COLUMN_TIME) {
    if (m_textColor && m_font) {
      painter->setPen(*m_textColor);
      painter->setFont(*m_font);
      painter->drawText(cell, Qt::AlignCenter, text);
    }
  } else if (column <= CPkRecordTableViewModel::COLUMN_LAST_STOCK) {
    if (!text.isEmpty() && m_linkColor && m_font) {
      painter->setPen(*m_linkColor);
      painter->setFont(*m_font);
      painter->drawText(cell.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
  } else if (column == CPkRecordTableViewModel::COLUMN_OPERATION) {
    if (m_linkColor && m_font && m_deleteIcon) {
      painter->setPen(*m_linkColor);
      painter->setFont(*m_font);
      painter->drawText(detailButtonRect(cell), Qt::AlignCenter, QStringLiteral("PK详情"));
      painter->drawImage(deleteIconRect(cell), *m_deleteIcon);
    }
  }
  painter->restore();
}

bool CPkRecordTableViewStyleDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Only a release over a valid index is handled here; presses, moves and the rest go to the base
  // class.
  if (event->type() != QEvent::MouseButtonRelease || !index.isValid())
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  const QPoint point = static_cast<QMouseEvent*>(event)->pos();
  const int column = index.column();
  // A stock column emits on a release anywhere in the cell, an empty slot included. The receiver
  // gets the row and column to find the stock.
  if (column >= CPkRecordTableViewModel::COLUMN_FIRST_STOCK && column <= CPkRecordTableViewModel::COLUMN_LAST_STOCK) {
    emit stockClicked(index.row(), column);
    return true;
  }
  if (column == CPkRecordTableViewModel::COLUMN_OPERATION) {
    // These are the same rectangles paint uses, so only a release on the drawn button or icon
    // counts. The gaps fall through to the base class.
    if (detailButtonRect(option.rect).contains(point)) {
      emit detailClicked(index.row());
      return true;
    }
    if (deleteIconRect(option.rect).contains(point)) {
      emit deleteClicked(index.row());
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}
