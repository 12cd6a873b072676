/*
 * Keeps three child table views on top of this one, showing only the frozen columns, only the
 * frozen rows, or their corner. They stay matched to this view's model, delegate, selection,
 * section sizes and scroll position. Section resizes from this view's headers are copied to the
 * panes, the scroll bars are linked both ways, and each base layout pass reapplies the full pane
 * layout through updateGeometries. The panes show no headers or scroll bars: the frozen-columns
 * pane follows the vertical scroll, the frozen-rows pane the horizontal one, and the corner never
 * scrolls.
 */
#include "qdlgforge/pklist/CFrozenTableView.h"

#include <QHeaderView>
#include <QScrollBar>

CFrozenTableView::CFrozenTableView(QWidget* parent, int frozenColumns, int frozenRows)
    : QTableView(parent), m_frozenColumns(frozenColumns), m_frozenRows(frozenRows) {
  // Only the frozen-columns pane is set to select single whole rows; the other two panes keep
  // QTableView's defaults.
  m_pFrozenTableView = makePane("m_pFrozenTableView");
  m_pFrozenTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pFrozenTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pFrozenTopTableView = makePane("m_pFrozenTopTableView");
  m_pFrozenTopLeftTableView = makePane("m_pFrozenTopLeftTableView");
  // The corner lies over both other panes.
  m_pFrozenTableView->raise();
  m_pFrozenTopTableView->raise();
  m_pFrozenTopLeftTableView->raise();
  // Per-pixel scrolling puts this view and the panes on the same scroll-bar scale, which matters
  // because values are copied between them as they are.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &CFrozenTableView::updateSectionWidth);
  connect(verticalHeader(), &QHeaderView::sectionResized, this, &CFrozenTableView::updateSectionHeight);
  // The two-way links do not loop, since QScrollBar::setValue emits valueChanged only when the
  // value actually changes.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, m_pFrozenTableView->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(m_pFrozenTableView->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
          &QScrollBar::setValue);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_pFrozenTopTableView->horizontalScrollBar(),
          &QScrollBar::setValue);
  connect(m_pFrozenTopTableView->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
          &QScrollBar::setValue);
}

QTableView* CFrozenTableView::makePane(const char* objectName) {
  auto* pane = new QTableView(this);
  pane->setObjectName(objectName);
  // Panes take no focus, so keyboard navigation stays with this view.
  pane->setFocusPolicy(Qt::NoFocus);
  pane->horizontalHeader()->setVisible(false);
  pane->verticalHeader()->setVisible(false);
  pane->setShowGrid(false);
  pane->setStyleSheet(QStringLiteral("QTableView { border: none; background-color: transparent; }"));
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pane->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  pane->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // With auto-scroll off, dragging near a pane's edge does not scroll the pane away from this
  // view's position.
  pane->setAutoScroll(false);
  pane->setMouseTracking(true);
  return pane;
}

void CFrozenTableView::setModel(QAbstractItemModel* model) {
  // The panes first: the base's setModel hands its new selection model on to them, which
  // must work on the same model.
  for (QTableView* pane : {m_pFrozenTableView, m_pFrozenTopTableView, m_pFrozenTopLeftTableView}) pane->setModel(model);
  QTableView::setModel(model);
  updateFrozenTableGeometry();
}

void CFrozenTableView::setSelectionModel(QItemSelectionModel* selectionModel) {
  QTableView::setSelectionModel(selectionModel);
  for (QTableView* pane : {m_pFrozenTableView, m_pFrozenTopTableView, m_pFrozenTopLeftTableView})
    if (pane && selectionModel && pane->model() == selectionModel->model()) pane->setSelectionModel(selectionModel);
}

void CFrozenTableView::setViewsItemDelegate(QAbstractItemDelegate* delegate) {
  for (QTableView* view :
       {static_cast<QTableView*>(this), m_pFrozenTableView, m_pFrozenTopTableView, m_pFrozenTopLeftTableView})
    view->setItemDelegate(delegate);
}

void CFrozenTableView::setViewsDefaultRowHeight(int height) {
  for (QTableView* view :
       {static_cast<QTableView*>(this), m_pFrozenTableView, m_pFrozenTopTableView, m_pFrozenTopLeftTableView}) {
    view->verticalHeader()->setDefaultSectionSize(height);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  }
  updateFrozenTableGeometry();
}

int CFrozenTableView::frozenWidth() const {
  int width = 0;
  // Sums the widths of the frozen columns, or of all columns if the model has fewer. Without a
  // model it gives 0.
  for (int c = 0; c < m_frozenColumns && model() && c < model()->columnCount(); ++c) width += columnWidth(c);
  return width;
}

int CFrozenTableView::frozenHeight() const {
  int height = 0;
  for (int r = 0; r < m_frozenRows && model() && r < model()->rowCount(); ++r) height += rowHeight(r);
  return height;
}

void CFrozenTableView::updateSectionWidth(int logicalIndex, int, int newSize) {
  // Every width goes to the frozen-rows pane, which spans all columns. Only a frozen column's
  // resize changes the other panes and their extent.
  m_pFrozenTopTableView->setColumnWidth(logicalIndex, newSize);
  if (logicalIndex < m_frozenColumns) {
    m_pFrozenTableView->setColumnWidth(logicalIndex, newSize);
    m_pFrozenTopLeftTableView->setColumnWidth(logicalIndex, newSize);
    updateFrozenTableGeometry();
  }
}

void CFrozenTableView::updateSectionHeight(int logicalIndex, int, int newSize) {
  // Likewise every height goes to the frozen-columns pane, and only a frozen row's resize reaches
  // the other two.
  m_pFrozenTableView->setRowHeight(logicalIndex, newSize);
  if (logicalIndex < m_frozenRows) {
    m_pFrozenTopTableView->setRowHeight(logicalIndex, newSize);
    m_pFrozenTopLeftTableView->setRowHeight(logicalIndex, newSize);
    updateFrozenTableGeometry();
  }
}

void CFrozenTableView::updateFrozenTableGeometry() {
  QAbstractItemModel* shown = model();
  // Section resizes and setViewsDefaultRowHeight also call this, so it returns early without a
  // model or while a pane is missing.
  if (!shown || !m_pFrozenTableView || !m_pFrozenTopTableView || !m_pFrozenTopLeftTableView) return;
  const int f = frameWidth();
  const int w = frozenWidth();
  const int h = frozenHeight();
  const QSize area = viewport()->size();
  // Panes start at the frame width so they cover the viewport's corner and not the frame. The
  // frozen-columns pane is as tall as the viewport, and the frozen-rows pane as wide.
  m_pFrozenTableView->setGeometry(f, f, w, area.height());
  m_pFrozenTopTableView->setGeometry(f, f, area.width(), h);
  m_pFrozenTopLeftTableView->setGeometry(f, f, w, h);

  // Sections inserted or laid out anew since the last time come with default sizes and shown.
  for (int c = 0; c < shown->columnCount(); ++c) {
    const bool frozen = c < m_frozenColumns;
    m_pFrozenTopTableView->setColumnWidth(c, columnWidth(c));
    // Hiding non-frozen columns and rows, rather than shrinking them, leaves each pane showing
    // only its frozen part.
    m_pFrozenTableView->setColumnHidden(c, !frozen);
    m_pFrozenTopLeftTableView->setColumnHidden(c, !frozen);
    if (frozen) {
      m_pFrozenTableView->setColumnWidth(c, columnWidth(c));
      m_pFrozenTopLeftTableView->setColumnWidth(c, columnWidth(c));
    }
  }
  for (int r = 0; r < shown->rowCount(); ++r) {
    const bool frozen = r < m_frozenRows;
    m_pFrozenTableView->setRowHeight(r, rowHeight(r));
    m_pFrozenTopTableView->setRowHidden(r, !frozen);
    m_pFrozenTopLeftTableView->setRowHidden(r, !frozen);
    if (frozen) {
      m_pFrozenTopTableView->setRowHeight(r, rowHeight(r));
      m_pFrozenTopLeftTableView->setRowHeight(r, rowHeight(r));
    }
  }
  // Scroll positions are copied again after the sizes change, since new section sizes can change
  // the panes' scroll ranges.
  m_pFrozenTableView->verticalScrollBar()->setValue(verticalScrollBar()->value());
  m_pFrozenTopTableView->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void CFrozenTableView::updateGeometries() {
  QTableView::updateGeometries();
  updateFrozenTableGeometry();
}

void CFrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  // Both positions are saved before the base scrolls, so a frozen direction can be put back
  // afterwards.
  const int horizontal = horizontalScrollBar()->value();
  const int vertical = verticalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  const QRect cell = visualRect(index);
  if (index.column() < m_frozenColumns) horizontalScrollBar()->setValue(horizontal);
  else if (cell.left() < frozenWidth())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left() - frozenWidth());
  if (index.row() < m_frozenRows) verticalScrollBar()->setValue(vertical);
  else if (cell.top() < frozenHeight())
    verticalScrollBar()->setValue(verticalScrollBar()->value() + cell.top() - frozenHeight());
}
