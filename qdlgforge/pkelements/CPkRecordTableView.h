// The saved-comparison table: no editing, selection, focus or grid; the pointing hand over the
// cells that react to a click (a stock link, the operation cell's button or icon).
#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

#include "qdlgforge/QDlgForgeGlobal.h"

class CPkRecordTableViewStyleDelegate;

class QDLGFORGE_EXPORT CPkRecordTableView : public QTableView {
  Q_OBJECT

 public:
  explicit CPkRecordTableView(QWidget* parent = nullptr);

  void setStyleDelegate(CPkRecordTableViewStyleDelegate* delegate);
  // True when a click at `point` (viewport coordinates) on `index` would do something.
  bool isClickable(const QModelIndex& index, const QPoint& point) const;

  CPkRecordTableViewStyleDelegate* m_delegate = nullptr;
  QPersistentModelIndex m_hoverIndex;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHover(const QModelIndex& index);
};
