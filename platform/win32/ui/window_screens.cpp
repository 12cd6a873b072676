// Screens: the work area, system metrics and monitors.
#include <QGuiApplication>
#include <QScreen>

#include "platform/win32/errors.h"
#include "platform/win32/ui/window_access.h"

using win32::ui::ScreenRect;
using win32::ui::ToRect;

// Only SPI_GETWORKAREA with a non-null buffer is answered, filled from ScreenRect(true), the same
// rectangle GetSystemMetrics uses for the maximised size. Any other action, or a null buffer,
// fails with ERROR_INVALID_PARAMETER and writes nothing. The size and flag arguments are ignored.
BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT) {
  if (action == SPI_GETWORKAREA && value) {
    *static_cast<RECT*>(value) = ToRect(ScreenRect(true));
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Frame and border sizes are Windows 10's at 100 %; a maximised window's frame lies outside
// the primary monitor's work area, which gives the maximised size.
int GetSystemMetrics(int index) {
  constexpr int kBorder = 1, kFrame = 4, kPaddedBorder = 4;
  QRect screen = ScreenRect(false), work = ScreenRect(true);
  switch (index) {
    case SM_CXSCREEN: return screen.width();
    case SM_CYSCREEN: return screen.height();
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXFRAME:
    case SM_CYFRAME: return kFrame;
    case SM_CXPADDEDBORDER: return kPaddedBorder;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    // The frame of kFrame + kPaddedBorder falls outside the work area on both sides. For example,
    // a 1920 x 1040 work area gives a maximised width of 1920 + 2 * (4 + 4) = 1936.
    case SM_CXMAXIMIZED: return work.width() + 2 * (kFrame + kPaddedBorder);
    case SM_CYMAXIMIZED: return work.height() + 2 * (kFrame + kPaddedBorder);
    // The maximum tracking size starts from the whole screen, not the work area, adds the same
    // frame on both sides and then 4 more. A 1920-wide screen gives 1920 + 16 + 4 = 1940.
    case SM_CXMAXTRACK: return screen.width() + 2 * (kFrame + kPaddedBorder) + 4;
    case SM_CYMAXTRACK: return screen.height() + 2 * (kFrame + kPaddedBorder) + 4;
    // Any index not listed reads as 0.
    default: return 0;
  }
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  QList<QScreen*> screens = QGuiApplication::screens();
  // A monitor handle is the screen's position in QGuiApplication::screens() plus one, so 0 stays
  // the null handle and the second screen is handle 2. The first screen whose geometry contains
  // the point wins.
  for (int i = 0; i < screens.size(); ++i)
    if (screens[i]->geometry().contains(point.x, point.y))
      return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(i + 1));
  // A point on no screen gives nullptr for MONITOR_DEFAULTTONULL, or when there are no screens.
  // Every other flag value falls back to the primary screen, not the nearest one.
  if (flags == MONITOR_DEFAULTTONULL || screens.isEmpty()) return nullptr;
  // If the primary screen is not in the list, indexOf gives -1 and the handle comes out as 0,
  // which is null.
  return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(screens.indexOf(QGuiApplication::primaryScreen()) + 1));
}

// The monitor of the window's centre. A handle that names no window has none, whatever the
// flags ask (GetWindowRect sets the last error).
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r{};
  if (!GetWindowRect(hwnd, &r)) return nullptr;
  // The centre is the integer midpoint of the window rectangle. For example, (100,50)-(301,251)
  // gives (200,150).
  return MonitorFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  QList<QScreen*> screens = QGuiApplication::screens();
  // The handle is turned back into a list position. Because positions follow the current screen
  // list, a handle taken before screens changed can name another screen, or fail when it is 0 or
  // past the end.
  auto index = reinterpret_cast<uintptr_t>(monitor);
  if (!info || index == 0 || index > static_cast<uintptr_t>(screens.size())) return FALSE;
  QScreen* screen = screens[static_cast<int>(index - 1)];
  info->rcMonitor = ToRect(screen->geometry());
  info->rcWork = ToRect(screen->availableGeometry());
  // dwFlags is 1 for the primary screen and 0 for every other screen.
  info->dwFlags = screen == QGuiApplication::primaryScreen() ? 1 : 0;
  return TRUE;
}

HRESULT GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* dpiX, UINT* dpiY) {
  QList<QScreen*> screens = QGuiApplication::screens();
  auto index = reinterpret_cast<uintptr_t>(monitor);
  if (!dpiX || !dpiY || index == 0 || index > static_cast<uintptr_t>(screens.size())) return E_INVALIDARG;
  QScreen* screen = screens[static_cast<int>(index - 1)];
  // MDT_EFFECTIVE_DPI reports Qt's logical DPI. Every other type reports the physical DPI. Both
  // are cut to whole dots by the cast.
  bool effective = type == MDT_EFFECTIVE_DPI;
  *dpiX = static_cast<UINT>(effective ? screen->logicalDotsPerInchX() : screen->physicalDotsPerInchX());
  *dpiY = static_cast<UINT>(effective ? screen->logicalDotsPerInchY() : screen->physicalDotsPerInchY());
  return S_OK;
}
