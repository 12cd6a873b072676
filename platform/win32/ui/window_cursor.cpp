// Cursors: the shapes the suite sets, applied to the window whose WM_SETCURSOR runs.
#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/ui/window_core.h"

// Returns the id itself as the handle for the listed ids and null for any other, so SetCursor
// switches on the handle's value.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  auto id = reinterpret_cast<uintptr_t>(name);
  switch (id) {
    // clang-format off
    case 32512: case 32513: case 32514: case 32642: case 32643: case 32644: case 32645: case 32649:
      return reinterpret_cast<HCURSOR>(id);
    default:
      return nullptr;
      // clang-format on
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  // Each thread keeps its own current cursor, which the next call returns as the previous one.
  static thread_local HCURSOR t_current = nullptr;
  HCURSOR previous = t_current;
  t_current = cursor;
  Qt::CursorShape shape = Qt::ArrowCursor;
  // An id with no case here, 32512 among them, keeps the arrow.
  switch (reinterpret_cast<uintptr_t>(cursor)) {
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32642: shape = Qt::SizeFDiagCursor; break;
    case 32643: shape = Qt::SizeBDiagCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    default: break;
  }
  // While a WM_SETCURSOR runs, the shape goes to that window, otherwise to the widget under the
  // pointer; a null cursor hides the pointer.
  HWND target = win32::ui::CThreadQueue::Current()->m_cursorWindow;
  QWidget* widget = target ? win32::WidgetFromHandle(target) : QApplication::widgetAt(QCursor::pos());
  if (widget) widget->setCursor(cursor ? QCursor(shape) : QCursor(Qt::BlankCursor));
  return previous;
}
