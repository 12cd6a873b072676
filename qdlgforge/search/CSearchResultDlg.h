// The search box's popup: a frameless tool window under the box with the results' table.
// Showing it, or pressing on its scroll bar, leaves the dialog the active window.
#pragma once

#include <QFrame>
#include <QModelIndex>

#include "qdlgforge/QDlgForgeGlobal.h"

class QTableView;

class QDLGFORGE_EXPORT CSearchResultDlg : public QFrame {
  Q_OBJECT

 public:
  explicit CSearchResultDlg(QWidget* parent);

  QTableView* tableView() const { return m_pTableView; }
  // Moves the current row by `step`, clamped to the rows (no wrap), selects and centres it.
  void moveCurrentRow(int step);

 signals:
  void itemActivated(QModelIndex index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableView* m_pTableView = nullptr;
};
