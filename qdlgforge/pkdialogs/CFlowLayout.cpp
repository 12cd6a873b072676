/*
 * Lays out its items left to right, wrapping onto new lines as wide as the given rectangle.
 * setGeometry places items and heightForWidth only measures, both through the same doLayout pass,
 * so measured and placed heights agree. The layout owns the items in m_items and deletes them when
 * destroyed; negative spacings count as zero.
 */
#include "qdlgforge/pkdialogs/CFlowLayout.h"

#include <QWidget>
#include <algorithm>

CFlowLayout::CFlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing) {}

// takeAt removes each item from the list before it is deleted; the widgets behind the items are
// not deleted here.
CFlowLayout::~CFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void CFlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int CFlowLayout::count() const { return m_items.size(); }

QLayoutItem* CFlowLayout::itemAt(int index) const {
  return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* CFlowLayout::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations CFlowLayout::expandingDirections() const { return Qt::Horizontal; }

bool CFlowLayout::hasHeightForWidth() const { return true; }

int CFlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

// The widest and tallest single item plus margins: since items wrap, one item is the least that
// must fit.
QSize CFlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : m_items)
    if (item && !item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize CFlowLayout::sizeHint() const { return minimumSize(); }

void CFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, false);
}

int CFlowLayout::doLayout(const QRect& rect, bool testOnly) const {
  const QMargins margins = contentsMargins();
  const QRect effective = rect.marginsRemoved(margins);
  const int hGap = std::max(0, m_hSpacing);
  const int vGap = std::max(0, m_vSpacing);
  int x = effective.x();
  int y = effective.y();
  int lineHeight = 0;
  for (QLayoutItem* item : m_items) {
    if (!item || item->isEmpty()) continue;  // hidden widgets take no room
    const QSize hint = item->sizeHint();
    int nextX = x + hint.width();
    // The first item of a line stays on it, however wide.
    if (lineHeight > 0 && nextX > effective.right()) {
      x = effective.x();
      y += lineHeight + vGap;
      nextX = x + hint.width();
      lineHeight = 0;
    }
    if (!testOnly) item->setGeometry(QRect(QPoint(x, y), hint));
    x = nextX + hGap;
    lineHeight = std::max(lineHeight, hint.height());
  }
  // Height from the rectangle's top to the last line's bottom plus the bottom margin, e.g. top
  // margin 5, two lines of 20, vertical gap 4, bottom margin 5: second line at 29, result 29 + 20
  // + 5 = 54.
  return y + lineHeight - rect.y() + margins.bottom();
}
