// Holds UpdatingMutex while the updater is about to replace or is replacing installed
// files; the client shells refuse to start while it exists. One object per process, safe
// between the window's thread and the update worker.
#pragma once

#include <mutex>
#include <string>

#include "platform/win32.h"

class CMutexHelper {
 public:
  static CMutexHelper& GetInstance();

  // Creates the mutex, initially owned, under `name`; nothing changes when one is held.
  void DoLock(const std::wstring& name);
  // Closes the held mutex, if any.
  void UnLock();
  bool IsLocked();

  CMutexHelper(const CMutexHelper&) = delete;
  CMutexHelper& operator=(const CMutexHelper&) = delete;

 private:
  CMutexHelper() = default;
  ~CMutexHelper();

  std::mutex m_lock;
  HANDLE m_hMutex = nullptr;
  std::wstring m_strName;
};

// The names of the updater's two mutexes for an installation folder: separators and ":"
// become ".", the text is lower-cased and trimmed, then the suffix is appended.
std::wstring BuildMutexNameForDir(const std::wstring& dir, const std::wstring& suffix);
inline std::wstring BuildUpdaterInstanceMutexNameForDir(const std::wstring& dir) {
  return BuildMutexNameForDir(dir, L"~update~");
}
inline std::wstring BuildUpdatingMutexNameForDir(const std::wstring& dir) {
  return BuildMutexNameForDir(dir, L"~ferrowin.exe~");
}
