/*
 * Implements the Windows clock, sleep, CRT time and GUID calls over POSIX clocks and the kernel's
 * random source. The wall-clock readers (FillTime and _time64) use CLOCK_REALTIME, and the tick
 * counts use CLOCK_BOOTTIME. The two 64-bit CRT conversions share ConvertTime's range check and
 * its failure pattern.
 */
#include "platform/win32/time.h"

#include <sys/random.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <thread>

#include "platform/win32/errors.h"

namespace win32 {
const WindowsVersion kWindowsVersion = {10, 0, 19045};
}  // namespace win32

namespace {

// The CRT's upper limit for 64-bit times: 3000-12-31 23:59:59 UTC.
constexpr __time64_t kMaxTime64 = 32535215999LL;

// struct tm counts months from 0 and years from 1900, so both fields are shifted here; tm_mon 0
// becomes wMonth 1.
void ToSystemTime(const struct tm& t, long milliseconds, LPSYSTEMTIME out) {
  out->wYear = static_cast<WORD>(t.tm_year + 1900);
  out->wMonth = static_cast<WORD>(t.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  out->wDay = static_cast<WORD>(t.tm_mday);
  out->wHour = static_cast<WORD>(t.tm_hour);
  out->wMinute = static_cast<WORD>(t.tm_min);
  out->wSecond = static_cast<WORD>(t.tm_sec);
  out->wMilliseconds = static_cast<WORD>(milliseconds);
}

// A single clock read supplies both seconds and milliseconds, so they cannot straddle a second
// boundary. A null out does nothing.
void FillTime(LPSYSTEMTIME out, bool local) {
  if (!out) return;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  time_t seconds = ts.tv_sec;
  if (local) localtime_r(&seconds, &t);
  else gmtime_r(&seconds, &t);
  ToSystemTime(t, ts.tv_nsec / 1000000, out);
}

errno_t ConvertTime(struct tm* result, const __time64_t* time, bool local) {
  if (!result) return EINVAL;
  // This fill runs before the argument checks, so each failure below leaves every field -1 (all
  // bytes 0xFF).
  memset(result, 0xFF, sizeof *result);  // every field -1 on failure
  if (!time || *time < 0 || *time > kMaxTime64) return EINVAL;
  time_t seconds = static_cast<time_t>(*time);
  struct tm t;
  if (!(local ? localtime_r(&seconds, &t) : gmtime_r(&seconds, &t))) return EINVAL;
  *result = t;
  return 0;
}

// getrandom may return fewer bytes than asked, so the loop continues from where it stopped. An
// interrupted call is retried, and any other error fails.
bool RandomBytes(void* out, size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    ssize_t n = getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ULONGLONG GetTickCount64() {
  struct timespec ts;
  // CLOCK_BOOTTIME keeps counting while the system is suspended.
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

// Keeps the low 32 bits of the 64-bit count, so it wraps to 0 every 2^32 milliseconds.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void GetLocalTime(LPSYSTEMTIME time) { FillTime(time, true); }

void GetSystemTime(LPSYSTEMTIME time) { FillTime(time, false); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    // pause returns only after a signal handler runs, and the loop calls it again, so this branch
    // never returns.
    for (;;) pause();
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

__time64_t _time64(__time64_t* out) {
  // The clock GetSystemTime reads: time() reads the kernel's coarse copy, which can still show
  // the last second a few milliseconds into the next, behind a GetSystemTime made before it.
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  __time64_t now = static_cast<__time64_t>(ts.tv_sec);
  if (out) *out = now;
  return now;
}

errno_t _localtime64_s(struct tm* result, const __time64_t* time) {
  errno_t e = ConvertTime(result, time, true);
  if (e) errno = e;
  return e;
}

errno_t _gmtime64_s(struct tm* result, const __time64_t* time) {
  errno_t e = ConvertTime(result, time, false);
  if (e) errno = e;
  return e;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  unsigned char bytes[16];
  if (!RandomBytes(bytes, sizeof bytes)) return E_FAIL;
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // Data1 to Data3 are packed most significant byte first from bytes 0 to 7. StringFromGUID2
  // therefore prints the random bytes in the order they were drawn, and its third group always
  // starts with 4.
  guid->Data1 = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
  guid->Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  guid->Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  memcpy(guid->Data4, bytes + 8, 8);
  return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size) {
  // 39 is 38 characters plus the terminator, and swprintf is given the caller's full size.
  if (!buffer || size < 39) return 0;
  swprintf(buffer, static_cast<size_t>(size), L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
           static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2), static_cast<unsigned>(guid.Data3),
           guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
           guid.Data4[7]);
  return 39;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info ||
      (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  // Clears everything after the size field, including szCSDVersion and, when the caller passed the
  // EX size, the EX-only fields.
  memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
  info->dwMajorVersion = win32::kWindowsVersion.major;
  info->dwMinorVersion = win32::kWindowsVersion.minor;
  info->dwBuildNumber = win32::kWindowsVersion.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // Only the EX layout has wProductType, so it is written only when the size says that layout was
  // passed.
  if (size == sizeof(OSVERSIONINFOEXW)) reinterpret_cast<LPOSVERSIONINFOEXW>(info)->wProductType = VER_NT_WORKSTATION;
  return TRUE;
}
