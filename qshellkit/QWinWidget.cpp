#include "qshellkit/QWinWidget.h"

#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QWindow>

#include "platform/mfc.h"
#include "platform/win32/ui/qt_bridge.h"

QWinWidget::QWinWidget(HWND parentWindow, QObject* parent, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), m_parentWindow(parentWindow) {
  if (parent) QObject::setParent(parent);
  embed();
}

QWinWidget::QWinWidget(CWnd* parentWindow, QObject* parent, Qt::WindowFlags flags)
    : QWinWidget(parentWindow ? parentWindow->GetSafeHwnd() : nullptr, parent, flags) {}

QWinWidget::QWinWidget() : QWidget(nullptr) {}

QWinWidget::~QWinWidget() = default;

void QWinWidget::setParentWindow(HWND parentWindow) {
  m_parentWindow = parentWindow;
  embed();
}

// The widget becomes a child window of the native parent. Its handle records the child style
// and the parent only: were it a Qt child of the parent's widget, disabling the parent window
// would disable the dialogs that belong to it as well.
void QWinWidget::embed() {
  if (!m_parentWindow) return;
  setProperty("_q_embedded_native_parent_handle",
              QVariant::fromValue<WId>(static_cast<WId>(reinterpret_cast<uintptr_t>(m_parentWindow))));
  winId();  // the native window, as asking for its handle makes it on Windows
  HWND own = win32::WindowHandleOf(this);
  ::SetWindowLongW(own, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
  ::SetParent(own, m_parentWindow);
  if (QWindow* window = windowHandle()) window->setFlags(window->flags() | Qt::FramelessWindowHint);
  QEvent embedding(QEvent::EmbeddingControl);
  QCoreApplication::sendEvent(this, &embedding);
}

void QWinWidget::show() {
  saveFocus();
  QWidget::show();
}

void QWinWidget::showCentered() {
  center();
  show();
}

void QWinWidget::center() {
  const QWidget* child = findChild<QWidget*>();
  if (child && !child->isWindow())
    qWarning("QWinWidget::center: Call this function only for QWinWidgets with toplevel children");
  RECT r{};
  ::GetWindowRect(m_parentWindow, &r);
  setGeometry((r.right - r.left) / 2 + r.left, (r.bottom - r.top) / 2 + r.top, 0, 0);
}

void QWinWidget::saveFocus() {
  if (!m_previousFocus) m_previousFocus = ::GetFocus();
  if (!m_previousFocus) m_previousFocus = m_parentWindow;
}

void QWinWidget::resetFocus() { ::SetFocus(m_previousFocus ? m_previousFocus : m_parentWindow); }

void QWinWidget::childEvent(QChildEvent* event) {
  QObject* child = event->child();
  if (child->isWidgetType()) {
    if (event->added()) {
      child->installEventFilter(this);
    } else if (event->removed() && m_reenableParent) {
      m_reenableParent = false;
      ::EnableWindow(m_parentWindow, TRUE);
      child->removeEventFilter(this);
    }
  }
  QWidget::childEvent(event);
}

bool QWinWidget::eventFilter(QObject* watched, QEvent* event) {
  // Only child widgets are watched (see childEvent).
  auto* child = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::WindowDeactivate:
      if (child->isModal() && child->isHidden()) ::BringWindowToTop(m_parentWindow);
      break;
    case QEvent::Hide:
      if (m_reenableParent) {
        ::EnableWindow(m_parentWindow, TRUE);
        m_reenableParent = false;
      }
      resetFocus();
      if (child->testAttribute(Qt::WA_DeleteOnClose) && child->isWindow()) deleteLater();
      break;
    case QEvent::Show:
      if (child->isWindow()) {
        saveFocus();
        hide();
        if (child->isModal() && !m_reenableParent) {
          ::EnableWindow(m_parentWindow, FALSE);
          m_reenableParent = true;
        }
      }
      break;
    case QEvent::Close:
      ::SetActiveWindow(m_parentWindow);
      if (child->testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

// Tab and Backtab into the widget from the native side land on its first (or last) widget
// that takes tab focus.
void QWinWidget::focusInEvent(QFocusEvent* event) {
  if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason) return;
  QWidget* candidate = this;
  while (!(candidate->focusPolicy() & Qt::TabFocus)) {
    candidate = candidate->nextInFocusChain();
    if (candidate == this) return;  // nothing here takes tab focus
  }
  candidate->setFocus(event->reason());
  candidate->setAttribute(Qt::WA_KeyboardFocusChange);
  candidate->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  if (event->reason() == Qt::BacktabFocusReason) QWidget::focusNextPrevChild(false);
}

// At either end of the Qt focus chain the focus goes back to the native parent window.
bool QWinWidget::focusNextPrevChild(bool next) {
  QWidget* current = focusWidget();
  if (current && next) {
    for (QWidget* step = current->nextInFocusChain(); step && step != current; step = step->nextInFocusChain()) {
      if (step->isWindow()) break;
      if (step->focusPolicy() & Qt::TabFocus) return QWidget::focusNextPrevChild(true);
    }
  } else if (current && !current->isWindow()) {
    QWidget* topLevel = nullptr;
    for (QWidget* step = current->nextInFocusChain(); step != current; step = step->nextInFocusChain()) {
      if (step->focusPolicy() & Qt::TabFocus) topLevel = nullptr;
      else if (step->isWindow()) topLevel = step;
    }
    if (!topLevel) return QWidget::focusNextPrevChild(false);
  }
  ::SetFocus(m_parentWindow);
  return true;
}

// The native window's WM_SETFOCUS: the focus comes from the native side, by mouse, by
// Shift+Tab or by Tab.
bool QWinWidget::nativeEvent(const QByteArray& eventType, void* message, long* result) {
  // Another platform's event is no MSG.
  if (eventType == "windows_generic_MSG" && static_cast<MSG*>(message)->message == WM_SETFOCUS) {
    Qt::FocusReason reason = Qt::TabFocusReason;
    if (::GetKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0) reason = Qt::MouseFocusReason;
    else if (::GetKeyState(VK_SHIFT) < 0) reason = Qt::BacktabFocusReason;
    QFocusEvent focusIn(QEvent::FocusIn, reason);
    QApplication::sendEvent(this, &focusIn);
  }
  Q_UNUSED(result);
  return false;
}
