/*
 * Reads files for the loader under a shared lock on the whole file that never blocks. The INI read
 * opens with write access and read-only sharing, so any other handle with write access, or another
 * such reader, makes it report busy rather than wait. The byte read opens read-only and returns
 * empty on any failure.
 */
#include "browser/loader/LockedFileRead.h"

#include "browser/loader/LoaderLog.h"
#include "platform/win32.h"

namespace kwloader {
namespace {

// Low and high halves are both all ones, so the lock spans every offset from zero whatever the
// file's size.
constexpr DWORD kWholeFile = 0xFFFFFFFFu;

// A shared lock on the whole file that fails at once when it is held exclusively.
bool LockShared(HANDLE file) {
  OVERLAPPED at{};
  return LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeFile, kWholeFile, &at) != FALSE;
}

void Unlock(HANDLE file) {
  OVERLAPPED at{};
  UnlockFileEx(file, 0, kWholeFile, kWholeFile, &at);
}

bool IsBusy(DWORD error) { return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION; }

}  // namespace

IniReadResult ReadIniValueLockedResult(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                       std::wstring& text) {
  text.clear();
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // The share mode keeps other writers out and OPEN_ALWAYS creates a missing file, so only a
  // conflicting handle or a real failure ends here.
  if (handle == INVALID_HANDLE_VALUE) return IsBusy(GetLastError()) ? IniReadResult::kBusy : IniReadResult::kFailed;
  if (!LockShared(handle)) {
    DWORD error = GetLastError();
    CloseHandle(handle);
    // CloseHandle may change the last error, so the lock's error is put back for the caller.
    SetLastError(error);
    return IsBusy(error) ? IniReadResult::kBusy : IniReadResult::kFailed;
  }
  // Read by name under the lock: an INI write, which replaces the file, waits for it.
  wchar_t buffer[256] = {};
  // Values longer than 255 characters come back cut, and a missing key yields the empty default.
  GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer, 256, file.c_str());
  text = buffer;
  Unlock(handle);
  CloseHandle(handle);
  return text.empty() ? IniReadResult::kEmpty : IniReadResult::kValue;
}

bool ReadIniValueLocked(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                        std::wstring& text) {
  return ReadIniValueLockedResult(file, section, key, text) == IniReadResult::kValue;
}

std::string SafeFileIO(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  if (!LockShared(file)) {
    Log(LogChannel::kSafeFileIO, L"[SafeFileIO] Failed to LockFileEx.");
    CloseHandle(file);
    return std::string();
  }
  std::string bytes;
  DWORD size = GetFileSize(file, nullptr);
  // 0xFFFFFFFF is also a valid low size, so only a set last error marks a failure.
  if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    Log(LogChannel::kSafeFileIO, L"[SafeFileIO] Failed to GetFileSize.");
  } else {
    bytes.resize(size);
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), size, &read, nullptr)) {
      Log(LogChannel::kSafeFileIO, L"[SafeFileIO] Failed to ReadFile.");
      bytes.clear();  // a failed read is no content
    } else {
      bytes.resize(read);  // a file that shrank meanwhile: only what was read
    }
  }
  Unlock(file);
  CloseHandle(file);
  return bytes;
}

}  // namespace kwloader
