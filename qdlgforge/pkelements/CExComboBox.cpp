/*
 * Replaces QComboBox's built-in popup with a frameless popup window holding a list view over the
 * combo box's own model. showPopup sizes and places that window, selects the current row and gives
 * the list focus. A click, or Return or Enter in the list, calls setCurrentIndex, so QComboBox's
 * usual change signals fire. Escape only closes the popup. Rows have a fixed height from the item
 * delegate, so the popup's height follows from the row count alone.
 */
#include "CExComboBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QScrollBar>

CPopupComboItemDelegate::CPopupComboItemDelegate(int itemHeight, QObject* parent)
    : QStyledItemDelegate(parent), m_itemHeight(itemHeight) {}

CPopupComboItemDelegate::~CPopupComboItemDelegate() = default;

// Only the height is overridden. The width stays the styled delegate's.
QSize CPopupComboItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(m_itemHeight);
  return size;
}

CExComboBox::CExComboBox(QWidget* parent) : QComboBox(parent) {
  // Created as a sibling of the combo box rather than its child. With the Qt::Popup flag it
  // becomes its own window and closes when the user clicks outside it.
  m_popupFrame = new QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  m_popupFrame->setObjectName("comboPopupFrame");
  m_popupFrame->setGraphicsEffect(nullptr);

  m_popupListView = new QListView(m_popupFrame);
  m_popupListView->setObjectName("comboPopupListView");
  // The popup frame draws the border; a frame of the list's own would take rows' pixels and
  // make five rows scroll.
  m_popupListView->setFrameShape(QFrame::NoFrame);
  m_popupListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_popupListView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_popupListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_popupListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_popupListView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_popupListView->setUniformItemSizes(true);
  m_popupListView->setMouseTracking(true);
  // m_itemHeight is initialised at its declaration before this body runs, so rows get the same
  // height that updatePopupGeometry computes with.
  m_popupListView->setItemDelegate(new CPopupComboItemDelegate(m_itemHeight, m_popupListView));
  m_popupListView->setModel(model());

  connect(m_popupListView, &QListView::clicked, this, &CExComboBox::onListClicked);
  m_popupFrame->installEventFilter(this);
  m_popupListView->installEventFilter(this);
  // Only key presses on the list are acted on. Every other filtered event falls through to
  // QObject::eventFilter.
  view()->installEventFilter(this);
}

// The frame has the combo box's parent (or none) as owner; without this it would outlive the
// combo box, or leak when there is no parent.
CExComboBox::~CExComboBox() { delete m_popupFrame.data(); }

// The pointers can turn null once the parent deletes the frame. An empty combo box has nothing to
// list.
bool CExComboBox::popupReady() const { return m_popupFrame && m_popupListView && count() > 0; }

void CExComboBox::onListClicked(const QModelIndex& index) {
  if (index.isValid()) setCurrentIndex(index.row());
  hidePopup();
}

bool CExComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_popupListView && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const QModelIndex current = m_popupListView->currentIndex();
      if (current.isValid()) setCurrentIndex(current.row());
      hidePopup();
      return true;
    }
    if (key == Qt::Key_Escape) {
      hidePopup();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void CExComboBox::showPopup() {
  if (!popupReady()) return;
  // The model is set again on every show because the combo box's model may have been replaced
  // since construction.
  m_popupListView->setModel(model());
  updatePopupGeometry();
  const QModelIndex current = model()->index(currentIndex(), 0, rootModelIndex());
  if (current.isValid()) {
    m_popupListView->setCurrentIndex(current);
    m_popupListView->scrollTo(current, QAbstractItemView::PositionAtCenter);
  }
  m_popupFrame->show();
  m_popupFrame->raise();
  // Focus on the list lets the arrow keys move the current row and lets Return, Enter and Escape
  // reach eventFilter.
  m_popupListView->setFocus(Qt::OtherFocusReason);
}

void CExComboBox::hidePopup() {
  if (m_popupFrame) m_popupFrame->hide();
}

void CExComboBox::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  // A hidden popup is placed afresh by the next showPopup anyway.
  if (m_popupFrame && m_popupFrame->isVisible()) updatePopupGeometry();
}

void CExComboBox::updatePopupGeometry() {
  if (!popupReady()) return;
  // For example, 3 items give a 60-pixel list and a 62-pixel popup. 8 items are capped at 5 rows,
  // giving a 100-pixel list and a 102-pixel popup, and the rest scroll.
  const int rows = qMin(count(), m_maxVisibleRows);
  const int listHeight = rows * m_itemHeight;
  // The two extra pixels are a one-pixel border at the top and bottom. The list is inset by one
  // pixel on each side to leave room for it.
  const int popupHeight = listHeight + 2;
  int popupWidth = width();
  const QScrollBar* bar = m_popupListView->verticalScrollBar();
  if (bar && bar->isVisible()) popupWidth += bar->width();

  const QPoint below = mapToGlobal(QPoint(0, height()));
  const QPoint above = mapToGlobal(QPoint(0, -popupHeight));
  // The screen under the combo box's centre is used first, then the screen under the point below
  // it. With neither, the popup simply opens below.
  QScreen* screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
  if (!screen) screen = QGuiApplication::screenAt(below);
  QPoint at = below;
  if (screen) {
    const QRect available = screen->availableGeometry();
    // The popup flips above only when it would pass the screen's usable bottom and also fits
    // above. Otherwise it opens below even if it is clipped there.
    if (available.bottom() < below.y() + popupHeight && above.y() >= available.top()) at = above;
  }
  m_popupFrame->setGeometry(at.x(), at.y(), popupWidth, popupHeight);
  m_popupListView->setGeometry(1, 1, popupWidth - 2, listHeight);
}
