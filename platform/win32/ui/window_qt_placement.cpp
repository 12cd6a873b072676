// Show commands, the maximised and minimised state and the place of Qt windows that have a
// layer handle. On Windows a Qt window is a native window, so ShowWindow, IsZoomed and
// SetWindowPos on its handle change what Qt shows; here they act on the widget, and the
// widget's own state answers (the layer keeps no WS_MAXIMIZE or WS_MINIMIZE bits for it).
#include <QMargins>
#include <QWidget>

#include <algorithm>

#include "platform/win32/ui/window_qt.h"

namespace win32::ui {

namespace {

void ShowWithoutActivating(QWidget* widget) {
  const bool had = widget->testAttribute(Qt::WA_ShowWithoutActivating);
  widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
  widget->show();
  widget->setAttribute(Qt::WA_ShowWithoutActivating, had);
}

// SW_RESTORE and SW_SHOWNORMAL: a minimised window goes back to what it was before, maximised
// included; a maximised one to its normal place.
void Restore(QWidget* widget) {
  const Qt::WindowStates state = widget->windowState();
  if (state & Qt::WindowMinimized) widget->setWindowState(state & ~Qt::WindowMinimized);
  else widget->setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

BOOL ShowQtWindow(QWidget* widget, int cmdShow) {
  const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
  switch (cmdShow) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: widget->showMinimized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      Restore(widget);
      widget->show();
      break;
    case SW_SHOWNOACTIVATE:
      Restore(widget);
      ShowWithoutActivating(widget);
      break;
    case SW_SHOWNA: ShowWithoutActivating(widget); break;
    default: widget->show(); break;
  }
  return wasVisible;
}

// A minimised window is not zoomed, also when it goes back to being maximised.
BOOL IsQtWindowZoomed(QWidget* widget) { return widget->isMaximized() && !widget->isMinimized() ? TRUE : FALSE; }

BOOL IsQtWindowIconic(QWidget* widget) { return widget->isMinimized() ? TRUE : FALSE; }

void PlaceQtWindow(QWidget* widget, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
    // The caller names the outer rectangle; Qt places the client area inside the frame.
    const QRect frame = widget->frameGeometry(), client = widget->geometry();
    const QMargins frameWidths(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                               frame.bottom() - client.bottom());
    QRect outer = frame;
    if (!(flags & SWP_NOMOVE)) outer.moveTopLeft(QPoint(x, y));
    if (!(flags & SWP_NOSIZE)) outer.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
    const bool maximised = IsQtWindowZoomed(widget);
    widget->setGeometry(outer.marginsRemoved(frameWidths));
    // Windows keeps a maximised window maximised (WS_MAXIMIZE) when it is placed; Qt drops the
    // state. It comes back, and the window system lays the window out as maximised windows
    // are (on its work area).
    if (maximised && !widget->isMaximized()) widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
  }
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) widget->raise();
    else if (insertAfter == HWND_BOTTOM) widget->lower();
  }
}

}  // namespace win32::ui
