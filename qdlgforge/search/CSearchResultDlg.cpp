/*
 * A frameless tool window that appears without taking activation and holds a read-only table
 * selecting whole rows. A click or double click on a row emits itemActivated, moveCurrentRow steps
 * the current row for the keyboard, and the event filter hands activation back to the window of
 * the parent widget.
 */
#include "qdlgforge/search/CSearchResultDlg.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

CSearchResultDlg::CSearchResultDlg(QWidget* parent) : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint) {
  // Not activating keeps keyboard focus in the search box while the popup shows.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setObjectName("searchResultDlg");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pTableView = new QTableView(this);
  m_pTableView->setObjectName("searchResultListView");
  m_pTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTableView->setShowGrid(false);
  m_pTableView->setWordWrap(false);
  m_pTableView->horizontalHeader()->hide();
  m_pTableView->verticalHeader()->hide();
  m_pTableView->verticalHeader()->setDefaultSectionSize(26);
  m_pTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_pTableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_pTableView->setTabKeyNavigation(false);
  layout->addWidget(m_pTableView);

  auto activate = [this](const QModelIndex& index) {
    // Clicks outside any row give an invalid index and are dropped.
    if (index.isValid()) emit itemActivated(index);
  };
  connect(m_pTableView, &QTableView::clicked, this, activate);
  // A double click activates twice, once per signal.
  connect(m_pTableView, &QTableView::doubleClicked, this, activate);
  m_pTableView->verticalScrollBar()->installEventFilter(this);
}

void CSearchResultDlg::moveCurrentRow(int step) {
  QAbstractItemModel* model = m_pTableView->model();
  if (!model || model->rowCount() == 0) return;
  const QModelIndex current = m_pTableView->currentIndex();
  // Without a current row the step itself is the row: Down gives row 1, and Up gives -1, clamped
  // to 0.
  int row = current.isValid() ? current.row() + step : step;
  // Stops at the first and last rows, without wrapping.
  row = std::clamp(row, 0, model->rowCount() - 1);
  const QModelIndex target = model->index(row, 0);
  m_pTableView->setCurrentIndex(target);
  m_pTableView->selectRow(row);
  m_pTableView->scrollTo(target, QAbstractItemView::PositionAtCenter);
}

bool CSearchResultDlg::eventFilter(QObject* watched, QEvent* event) {
  // Pressing on the scroll bar would activate the popup: the dialog takes it back.
  if (watched == m_pTableView->verticalScrollBar() && event->type() == QEvent::MouseButtonPress && parentWidget() &&
      parentWidget()->window())
    parentWidget()->window()->activateWindow();
  return QFrame::eventFilter(watched, event);
}
