// Device contexts of windows outside their paint, and of the whole window.
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::QWindowWidget;

// The window is ignored: the context is made with no widget.
HDC GetDC(HWND) { return win32::MakeDeviceContext(nullptr); }

HDC GetWindowDC(HWND hwnd) {
  // A handle without the layer's widget gets GetDC's context.
  auto* widget = dynamic_cast<QWindowWidget*>(win32::WidgetFromHandle(hwnd));
  return widget ? widget->OpenWindowContext() : win32::MakeDeviceContext(nullptr);
}

int ReleaseDC(HWND hwnd, HDC dc) {
  // Closes the widget's window context before the release; always returns 1.
  if (auto* widget = dynamic_cast<QWindowWidget*>(win32::WidgetFromHandle(hwnd))) widget->CloseWindowContext(dc);
  win32::ReleaseDeviceContext(dc);
  return 1;
}
