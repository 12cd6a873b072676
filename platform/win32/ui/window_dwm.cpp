// The desktop window manager's frame extension. Windows draws a shadow and the frame's glass
// from it; the window system here draws none, so the call only checks its window.
#include "platform/win32/window.h"

HRESULT DwmExtendFrameIntoClientArea(HWND hwnd, const MARGINS* margins) {
  if (!margins || !IsWindow(hwnd)) return E_INVALIDARG;
  return S_OK;
}
