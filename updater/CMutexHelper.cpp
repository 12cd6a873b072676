/*
 * A function-local static singleton holds at most one named mutex handle, and every member locks
 * m_lock so the window thread and the update worker take turns on it. DoLock records the name and
 * handle; UnLock or the destructor closes the handle, ending this process's hold.
 */
#include "CMutexHelper.h"

#include "LogFile.h"

CMutexHelper& CMutexHelper::GetInstance() {
  static CMutexHelper s_instance;
  return s_instance;
}

void CMutexHelper::DoLock(const std::wstring& name) {
  const char* where = "CMutexHelper::DoLock";
  std::lock_guard<std::mutex> guard(m_lock);
  // A second DoLock leaves the first name and handle in place; the new name is only logged.
  if (m_hMutex) {
    LogInfo(where, L"Create UpdatingMutex Fail! 互斥量已经存在!" + name);
    return;
  }
  m_strName = name;
  LogInfo(where, L"Create UpdatingMutex:" + name);
  m_hMutex = CreateMutexW(nullptr, TRUE, name.c_str());
  // On failure m_strName already holds the new name while m_hMutex stays null, so IsLocked reports
  // false.
  if (!m_hMutex) {
    LogError(where, L"Create UpdatingMutex Fail! GetLastError=" + std::to_wstring(GetLastError()) + L" " + name);
    return;
  }
  // Kept also when it existed: the clients still see the mutex while this process holds it.
  if (GetLastError() == ERROR_ALREADY_EXISTS)
    LogInfo(where, L"Create UpdatingMutex Fail! 互斥量已经存在! GetLastError() == ERROR_ALREADY_EXISTS. " + name);
}

void CMutexHelper::UnLock() {
  const char* where = "CMutexHelper::UnLock";
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_hMutex) {
    LogInfo(where, L"Unlock UpdatingMutex 互斥量未创建，无需close:" + m_strName);
    return;
  }
  LogInfo(where, L"Unlock UpdatingMutex 互斥量:" + m_strName);
  CloseHandle(m_hMutex);
  m_hMutex = nullptr;
  m_strName.clear();
}

bool CMutexHelper::IsLocked() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_hMutex != nullptr;
}

CMutexHelper::~CMutexHelper() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_hMutex) {
    LogInfo("CMutexHelper::~CMutexHelper", L"CloseHandle UpdatingMutex:" + m_strName);
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
  }
}
