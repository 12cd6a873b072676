/*
 * Runs the frame's mouse filter as a small state machine on its QWindow. A press on the caption or
 * an edge records the hit code, the global point and the frame's geometry. Later moves either hand
 * the drag to the window system once or place the frame themselves. A release, or a move without
 * the left button, clears the state. Any event the filter does not claim returns false and goes on
 * to the widgets.
 */
#include "qdlgforge/dialogbase/DialogFrameMouse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "platform/win32.h"
#include "qdlgforge/dialogbase/CDialogBase.h"
#include "qdlgforge/dialogbase/DialogHitTest.h"

// As the frame's child the filter dies with it, so the plain m_frame pointer cannot outlive the
// frame.
CDialogFrameMouse::CDialogFrameMouse(CDialogBase* frame) : QObject(frame), m_frame(frame) {}

void CDialogFrameMouse::watch(QWindow* window) {
  // Watching the same window again changes nothing; a new window drops the filter from the old one
  // and forgets any press in progress.
  if (!window || window == m_window) return;
  if (m_window) m_window->removeEventFilter(this);
  m_window = window;
  window->installEventFilter(this);
  m_pressHit = 0;
}

bool CDialogFrameMouse::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: return press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: return move(m_window, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease: return release();
    case QEvent::MouseButtonDblClick: return doubleClick(static_cast<QMouseEvent*>(event));
    default: return QObject::eventFilter(watched, event);
  }
}

// The window's coordinates are the frame's: the frame is the window's widget.
bool CDialogFrameMouse::press(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const int hit = m_frame->hitTest(event->pos());
  if (hit != HTCAPTION && !IsResizeHit(hit)) return false;
  m_pressHit = hit;
  m_following = false;
  m_pressGlobal = event->globalPos();
  m_pressGeometry = m_frame->geometry();
  return true;
}

bool CDialogFrameMouse::move(QWindow* window, QMouseEvent* event) {
  if (!m_pressHit) return false;
  if (!(event->buttons() & Qt::LeftButton)) {  // the release went elsewhere
    m_pressHit = 0;
    return false;
  }
  const QPoint delta = event->globalPos() - m_pressGlobal;
  if (!m_following) {
    // Short moves are still swallowed, so no child sees the start of a drag. With a drag distance
    // of 10, a move of (3, 4) has a Manhattan length of 7 and waits.
    if (delta.manhattanLength() < QApplication::startDragDistance()) return true;
    const bool bySystem =
        m_pressHit == HTCAPTION ? window->startSystemMove() : window->startSystemResize(EdgesOfHit(m_pressHit));
    if (bySystem) {
      m_pressHit = 0;  // the window system has the mouse until the release
      return true;
    }
    // The window system refused, so from here on each move places the frame itself, always from
    // the geometry at the press plus the total movement.
    m_following = true;
  }
  if (m_pressHit == HTCAPTION) {
    // A maximised frame stays where it is; a double click restores it.
    if (!m_frame->isMaximized()) m_frame->move(m_pressGeometry.topLeft() + delta);
  } else {
    m_frame->setGeometry(
        ResizedGeometry(m_pressGeometry, m_pressHit, delta, m_frame->minimumSize(), m_frame->maximumSize()));
  }
  return true;
}

bool CDialogFrameMouse::release() {
  if (!m_pressHit) return false;
  m_pressHit = 0;
  m_following = false;
  return true;
}

bool CDialogFrameMouse::doubleClick(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const int hit = m_frame->hitTest(event->pos());
  if (hit != HTCAPTION && !IsResizeHit(hit)) return false;
  // The press that came before the double click is forgotten, so a following move cannot drag from
  // the geometry the frame had before it toggled.
  m_pressHit = 0;
  return m_frame->nonClientDoubleClick(hit);
}
