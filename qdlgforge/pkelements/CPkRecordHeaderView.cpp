/*
 * Draws each header section itself from palette colours and a font held as pointers. updateStyle
 * first clears all of them and refills them only when the palette instance exists. paintSection
 * then skips the fill, lines or text whose pointer is null.
 */
#include "qdlgforge/pkelements/CPkRecordHeaderView.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>

#include "qshellkit/CKWPaletteLoad.h"

CPkRecordHeaderView::CPkRecordHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setDefaultAlignment(Qt::AlignCenter);
  setSectionsClickable(false);
  updateStyle();
}

void CPkRecordHeaderView::updateStyle() {
  // Clearing first means a missing palette leaves nothing stale for paintSection to draw.
  m_background = m_textColor = m_lineColor = nullptr;
  m_font = nullptr;
  if (!CKWPaletteLoad::instanceExists(KWAPP_PALETTE_FIRST)) return;
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  m_background = palette->getCustomColor("qDlg.bkColor");
  m_textColor = palette->getCustomColor("qDlg.normalTextColor");
  m_lineColor = palette->getCustomColor("qDlg.borderColor");
  m_font = palette->getCustomFont("TextFont.Font9");
}

void CPkRecordHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // Saving and restoring keeps this section's pen and font from leaking into the next section
  // painted.
  painter->save();
  if (m_background) painter->fillRect(rect, *m_background);
  QString text;
  if (logicalIndex == 0) text = QStringLiteral("时间");
  else if (logicalIndex == 3) text = QStringLiteral("PK记录");
  else if (logicalIndex == 6) text = QStringLiteral("操作");
  if (m_lineColor) {
    QPen pen(*m_lineColor);
    pen.setCosmetic(true);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    // The header's parent is normally the table view. For any other parent the cast is null, and
    // the last section gets no right edge.
    auto* view = qobject_cast<QAbstractScrollArea*>(parentWidget());
    const bool scrollBar = view && view->verticalScrollBar() && view->verticalScrollBar()->isVisible();
    // Right edges are drawn after sections 0 and 5, and after 6 only while a vertical scroll bar
    // is beside it. Every section gets a bottom line, each extended one pixel past the rectangle.
    if (logicalIndex == 0 || logicalIndex == 5 || (logicalIndex == 6 && scrollBar))
      painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom() + 1);
    painter->drawLine(rect.left(), rect.bottom(), rect.right() + 1, rect.bottom());
  }
  if (!text.isEmpty() && m_font && m_textColor) {
    painter->setFont(*m_font);
    painter->setPen(*m_textColor);
    painter->drawText(rect, Qt::AlignCenter, text);
  }
  painter->restore();
}
