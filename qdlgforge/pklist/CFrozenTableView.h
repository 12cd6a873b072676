// A table view whose first columns and first rows stay in place while the rest scrolls, built
// as Qt's frozen-column example builds it: three child views laid over the top-left corner of
// this one show the same model through the same delegate and share its selection:
//
//   CFrozenTableView table(parent, 2, 1);   // columns 0-1 and row 0 frozen
//   table.setModel(model);                  // the panes take it too
//   table.setViewsItemDelegate(delegate);   // one delegate paints all four
//
// The panes take this view's section sizes and scroll with it; both directions scroll per
// pixel, so a column slides out of sight at the panes' edge instead of jumping under them.
#pragma once

#include <QTableView>

#include "qdlgforge/QDlgForgeGlobal.h"

class QDLGFORGE_EXPORT CFrozenTableView : public QTableView {
  Q_OBJECT

 public:
  CFrozenTableView(QWidget* parent, int frozenColumns, int frozenRows);

  void setModel(QAbstractItemModel* model) override;
  void setSelectionModel(QItemSelectionModel* selectionModel) override;
  // The delegate of this view and of its three panes.
  void setViewsItemDelegate(QAbstractItemDelegate* delegate);
  // Every row's height but the ones set one by one, in all four views; rows keep their height.
  void setViewsDefaultRowHeight(int height);

  // The frozen columns of every row, the frozen rows of every column, and the corner of both.
  QTableView* frozenColumnsView() const { return m_pFrozenTableView; }
  QTableView* frozenRowsView() const { return m_pFrozenTopTableView; }
  QTableView* frozenCornerView() const { return m_pFrozenTopLeftTableView; }
  // The panes' extent: the frozen columns' width and the frozen rows' height.
  int frozenWidth() const;
  int frozenHeight() const;

  // Lays the panes over the corner and gives them this view's section sizes; runs by itself
  // whenever this view lays out its sections.
  void updateFrozenTableGeometry();

  // A scrolled-to cell ends up beside the panes, never under them; frozen cells scroll nothing
  // in their frozen direction.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  void updateGeometries() override;

 private:
  QTableView* makePane(const char* objectName);
  void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
  void updateSectionHeight(int logicalIndex, int oldSize, int newSize);

  const int m_frozenColumns;
  const int m_frozenRows;
  QTableView* m_pFrozenTableView = nullptr;
  QTableView* m_pFrozenTopTableView = nullptr;
  QTableView* m_pFrozenTopLeftTableView = nullptr;
};
