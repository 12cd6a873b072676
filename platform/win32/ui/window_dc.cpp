// Device contexts of windows outside their paint.
#include "platform/win32/ui/qt_bridge.h"

HDC GetDC(HWND) { return win32::MakeDeviceContext(nullptr); }

int ReleaseDC(HWND, HDC dc) {
  win32::ReleaseDeviceContext(dc);
  return 1;
}
