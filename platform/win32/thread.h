// Threads: identity and the handle of a thread the layer started (AfxBeginThread), which is
// signalled when the thread ends and then holds its exit code.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/win32/handle.h"
#include "platform/win32/types.h"

#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259
#endif

// The kernel's thread id: the number GetWindowThreadProcessId reports for a window's thread.
DWORD GetCurrentThreadId();
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

namespace win32 {

class CThreadObject : public CKernelObject {
 public:
  bool IsWaitable() const override { return true; }
  DWORD Wait(DWORD milliseconds) override;
  void End(DWORD exitCode);
  DWORD ExitCode();

 private:
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_done = false;
  DWORD m_exitCode = STILL_ACTIVE;
};

}  // namespace win32
