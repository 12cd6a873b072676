// Keyboard focus, activation and the foreground window.
#include <QApplication>

#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_qt.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::Entry;
using win32::ui::QWindowWidget;
using win32::ui::Registry;
using win32::ui::Widget;

HWND SetFocus(HWND hwnd) {
  HWND previous = GetFocus();
  win32::ui::CWindowPtr entry = Entry(hwnd);
  if (QWindowWidget* widget = Widget(entry)) {
    // As on Windows, focus in another top-level window activates that window.
    if (widget->isVisible() && !widget->isActiveWindow()) widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
  } else {
    win32::ui::FocusQtWindow(entry, previous);
  }
  return previous;
}

// The layer's window that holds the focus widget, else the Qt window around it.
HWND GetFocus() {
  QWidget* focus = QApplication::focusWidget();
  for (QWidget* w = focus; w; w = w->parentWidget())
    if (HWND hwnd = win32::HandleFromWidget(w)) return hwnd;
  return focus ? win32::WindowHandleOf(focus->window()) : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND previous = GetActiveWindow();
  if (QWindowWidget* widget = Widget(Entry(hwnd))) widget->activateWindow();
  return previous;
}

HWND GetActiveWindow() { return win32::WindowHandleOf(QApplication::activeWindow()); }

BOOL SetForegroundWindow(HWND hwnd) {
  QWindowWidget* widget = Widget(Registry().Find(hwnd));
  if (!widget) return IsWindow(hwnd);  // another process's window: it raises itself when asked
  widget->raise();
  widget->activateWindow();
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL BringWindowToTop(HWND hwnd) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  if (!widget) return FALSE;
  widget->raise();
  return TRUE;
}

void SwitchToThisWindow(HWND hwnd, BOOL) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  if (!widget) return;
  if (widget->isMinimized()) widget->showNormal();
  else widget->show();
  widget->raise();
  widget->activateWindow();
}
