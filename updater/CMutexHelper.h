// Holds UpdatingMutex while the updater is about to replace or is replacing installed
// files; the client shells refuse to start while it exists. One object per process, safe
// between the window's thread and the update worker.
#pragma once

#include <mutex>
#include <string>

#include "mutexnames/MutexNames.h"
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
