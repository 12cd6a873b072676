#include "MonitorDpi.h"

#include "platform/mfc/gdi.h"
#include "platform/win32.h"

namespace {

int s_monitorDpi = 0;  // 0 = not yet measured; used on the engine's UI thread only

// Major * 10 + minor of the Windows version the platform reports (100 for Windows 10).
int OsVersionNumber() { return static_cast<int>(win32::kWindowsVersion.major * 10 + win32::kWindowsVersion.minor); }

int MeasureMonitorDpi() {
  HMONITOR monitor = MonitorFromPoint(POINT{1, 1}, MONITOR_DEFAULTTONEAREST);
  int dpi = 96;
  if (OsVersionNumber() < 63) {
    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
  }
  // The per-monitor call exists from Windows 8.1 on; the platform has it built in.
  UINT x = 0, y = 0;
  if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) >= 0) dpi = static_cast<int>(x);
  return dpi;
}

}  // namespace

int GetCachedMonitorDpi() {
  if (s_monitorDpi == 0) s_monitorDpi = MeasureMonitorDpi();
  return s_monitorDpi;
}
