/*
 * Draws the four columns of each candidate row with the palette colours, font and images that
 * loadPaletteItems reads. A mouse release or Space on any cell toggles the row's column-0 check
 * through the model's setData. Until loadPaletteItems finds these entries the pointers stay null
 * and the matching parts are not drawn. The full flag, set from outside, picks the disabled
 * unchecked image and blocks new checks.
 */
#include "qdlgforge/pkdialogs/CStockStyleDelegate.h"

#include <QKeyEvent>
#include <QPainter>

#include "qshellkit/CKWPaletteLoad.h"

CStockStyleDelegate::CStockStyleDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CStockStyleDelegate::loadPaletteItems() {
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  // Without palette instance 0, every pointer keeps the value it had before.
  if (!palette) return;
  m_pSelectedBkColor = palette->getCustomColor("qDlg.treeItemBkHover");
  m_pTextColor = palette->getCustomColor("qDlg.normalTextColor");
  m_pTagColor = palette->getCustomColor("qDlg.orange");
  m_pFont = palette->getCustomFont("TextFont.Font9");
  m_pCheckedImage = palette->getCustomImage("dialog.check");
  m_pUncheckedImage = palette->getCustomImage("dialog.uncheck");
  m_pUncheckedFullImage = palette->getCustomImage("dialog.uncheckDisable");
}

// Every row is 34 pixels high; a width of 0 leaves the column widths to the view.
QSize CStockStyleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return QSize(0, 34); }

bool CStockStyleDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                                      const QModelIndex& index) {
  const bool release = event->type() == QEvent::MouseButtonRelease;
  const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
  // Any event other than a release or Space, or an index outside columns 0 to 3, is left to normal
  // handling.
  if (!model || !index.isValid() || index.column() < 0 || index.column() > 3 || !(release || space)) return false;
  const QModelIndex check = index.sibling(index.row(), 0);
  const bool checked = check.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  // While full, an unchecked row stays unchecked, but a checked one can still be cleared. The
  // event counts as handled either way, so a refused click does nothing else.
  if (checked || !m_bFull) model->setData(check, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  return true;
}

void CStockStyleDelegate::drawCellText(QPainter* painter, const QRect& cell, const QString& text) const {
  if (!m_pTextColor || !m_pFont) return;
  painter->setFont(*m_pFont);
  painter->setPen(*m_pTextColor);
  painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void CStockStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  const QRect cell = option.rect;
  // The hover colour is filled before the cell content, so the content stays on top.
  if ((option.state & QStyle::State_Selected) && m_pSelectedBkColor) painter->fillRect(cell, *m_pSelectedBkColor);
  switch (index.column()) {
    case 0: {
      const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
      const QImage* image = checked ? m_pCheckedImage : (m_bFull ? m_pUncheckedFullImage : m_pUncheckedImage);
      if (image && !image->isNull()) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        QRect target(0, 0, 14, 14);
        target.moveCenter(cell.center());
        painter->drawImage(target, *image);
      }
      break;
    }
    case 1:
    case 2: drawCellText(painter, cell, index.data(Qt::DisplayRole).toString()); break;
    case 3: {
      const QString text = index.data(Qt::DisplayRole).toString();
      if (text.isEmpty() || !m_pTagColor || !m_pFont) break;
      painter->setRenderHint(QPainter::Antialiasing);
      // The tag is a fixed 80 by 20 outline, centred vertically in the cell. The half-pixel offset
      // puts the one-pixel pen on pixel centres, so the border stays crisp.
      const QRectF tag(cell.left() + 0.5, cell.center().y() - 10 + 0.5, 80, 20);
      painter->setPen(*m_pTagColor);
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(tag, 4, 4);
      painter->setFont(*m_pFont);
      painter->drawText(tag, Qt::AlignCenter, text);
      break;
    }
    default: break;
  }
  painter->restore();
}
