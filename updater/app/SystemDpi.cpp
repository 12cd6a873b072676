#include "SystemDpi.h"

unsigned GetOsVersionNumber() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) return 0;
  return info.dwMajorVersion * 10 + info.dwMinorVersion;
}

int GetMonitorDpi(HMONITOR monitor) {
  int dpi = 96;
  if (GetOsVersionNumber() < 100) {
    CClientDC screen(nullptr);
    return screen.GetDeviceCaps(LOGPIXELSX);
  }
  typedef HRESULT (*GetDpiForMonitorFn)(HMONITOR, int, UINT*, UINT*);
  HMODULE shcore = LoadLibraryW(L"Shcore.dll");
  if (!shcore) return dpi;
  // Through void*: the exported function has its own signature, not FARPROC's.
  auto query =
      reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  if (query) {
    UINT x = 0, y = 0;
    if (query(monitor, 0, &x, &y) >= 0) dpi = static_cast<int>(x);
  }
  FreeLibrary(shcore);
  return dpi;
}

int GetSystemDpi() {
  static int s_dpi = 0;  // written on the UI thread before any other use
  if (s_dpi == 0) s_dpi = GetMonitorDpi(MonitorFromPoint(POINT{1, 1}, MONITOR_DEFAULTTONEAREST));
  return s_dpi;
}
