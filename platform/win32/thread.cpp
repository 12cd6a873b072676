/*
 * Thread handle objects become signalled once End records an exit code. Wait blocks on the
 * condition variable until then, and ExitCode reports STILL_ACTIVE before it.
 */
#include "platform/win32/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "platform/win32/errors.h"

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto* object = win32::ObjectFromHandleAs<win32::CThreadObject>(thread);
  if (!object || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = object->ExitCode();
  return TRUE;
}

namespace win32 {

DWORD CThreadObject::Wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate makes a Wait that starts after End return at once, and it ignores spurious
  // wakeups.
  auto done = [this] { return m_done; };
  if (milliseconds == INFINITE) m_ended.wait(lock, done);
  else if (!m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), done)) return WAIT_TIMEOUT;
  return WAIT_OBJECT_0;
}

void CThreadObject::End(DWORD exitCode) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_exitCode = exitCode;
  m_done = true;
  m_ended.notify_all();
}

DWORD CThreadObject::ExitCode() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_exitCode;
}

}  // namespace win32
