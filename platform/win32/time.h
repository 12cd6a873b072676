// Clocks, local time, sleeping, GUIDs and the reported Windows version.
#pragma once

#include <ctime>

#include "platform/win32/strings.h"
#include "platform/win32/types.h"

typedef int64_t __time64_t;
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef wchar_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

// Milliseconds since the system started (the 32-bit one wraps after 49.7 days).
ULONGLONG GetTickCount64();
DWORD GetTickCount();
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
// INFINITE sleeps for good; 0 gives up the rest of the time slice.
void Sleep(DWORD milliseconds);

__time64_t _time64(__time64_t* out);
// EINVAL for a null argument or a time before 1970 or after the year 3000 (the fields
// are then all -1, as the CRT leaves them).
errno_t _localtime64_s(struct tm* result, const __time64_t* time);
errno_t _gmtime64_s(struct tm* result, const __time64_t* time);

// A random (version 4) GUID from the system's random source.
HRESULT CoCreateGuid(GUID* guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; returns the characters written with the
// terminator, 0 when the buffer holds fewer than 39.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW;

typedef struct _OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;

#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001

// Reports the one Windows version this platform stands for (see win32::kWindowsVersion).
// The size field must be that of OSVERSIONINFOW or OSVERSIONINFOEXW.
BOOL GetVersionExW(LPOSVERSIONINFOW info);

namespace win32 {
struct WindowsVersion {
  DWORD major;
  DWORD minor;
  DWORD build;
};
// The Windows version reported to the suite: 10.0.
extern const WindowsVersion kWindowsVersion;
}  // namespace win32
