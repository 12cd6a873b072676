/*
 * Opens the updater's volume as a device and flushes it, forcing cached writes for the whole
 * volume to disk.
 */
#include "FlushModuleVolume.h"

#include "PathUtil.h"
#include "platform/win32.h"

bool FlushModuleVolume() {
  // The volume of the updater's own file ("C:\" gives the device "\\.\C:").
  WCHAR root[MAX_PATH] = {};
  if (!GetVolumePathNameW(GetModulePath().c_str(), root, MAX_PATH)) return false;
  std::wstring device = root;
  // GetVolumePathNameW returns the root with a trailing separator, which the device name must not
  // carry; size > 1 keeps a one-character text intact.
  if (device.size() > 1 && (device.back() == L'\\' || device.back() == L'/')) device.pop_back();
  HANDLE volume = CreateFileW((L"\\\\.\\" + device).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return false;
  const BOOL flushed = FlushFileBuffers(volume);
  CloseHandle(volume);
  return flushed != FALSE;
}
