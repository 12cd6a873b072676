#include "platform/win32/sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/errors.h"
#include "platform/win32/named_object.h"

namespace win32 {
namespace {

// One per mutex and process, shared by all the process's handles to it, so that threads
// of one process contend inside the process and the process as a whole holds the
// ownership lock (byte 1) while one of its threads owns the mutex.
class CMutexState {
 public:
  explicit CMutexState(int fd) : m_fd(fd) {}
  ~CMutexState() {
    if (m_fd >= 0) close(m_fd);
  }

  DWORD Acquire(DWORD milliseconds);
  bool Release();
  // Ownership taken at creation, before any other process could join.
  void TakeInitialOwnership() {
    m_owner = std::this_thread::get_id();
    m_recursion = 1;
    m_busy = true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool TakeFileLock(DWORD milliseconds, Clock::time_point deadline);

  int m_fd;  // -1 for an unnamed mutex
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::thread::id m_owner;
  int m_recursion = 0;
  bool m_busy = false;  // a thread of this process owns the mutex or is taking the file lock
};

DWORD CMutexState::Acquire(DWORD milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds == INFINITE ? 0 : milliseconds);
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_busy && m_owner == std::this_thread::get_id()) {
    ++m_recursion;
    return WAIT_OBJECT_0;
  }
  while (m_busy) {
    if (milliseconds == INFINITE) {
      m_changed.wait(lock);
    } else if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_busy) {
      return WAIT_TIMEOUT;
    }
  }
  m_busy = true;
  lock.unlock();
  bool taken = TakeFileLock(milliseconds, deadline);
  lock.lock();
  if (!taken) {
    m_busy = false;
    m_changed.notify_all();
    return WAIT_TIMEOUT;
  }
  m_owner = std::this_thread::get_id();
  m_recursion = 1;
  return WAIT_OBJECT_0;
}

bool CMutexState::TakeFileLock(DWORD milliseconds, Clock::time_point deadline) {
  if (m_fd < 0) return true;
  if (milliseconds == INFINITE) return WaitLockByte(m_fd, F_WRLCK, 1);
  // Locks have no timed wait: poll, backing off up to 20 ms.
  auto pause = std::chrono::milliseconds(1);
  while (!TryLockByte(m_fd, F_WRLCK, 1)) {
    auto now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  return true;
}

bool CMutexState::Release() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_busy || m_owner != std::this_thread::get_id() || m_recursion == 0) return false;
  if (--m_recursion > 0) return true;
  if (m_fd >= 0) UnlockByte(m_fd, 1);
  m_owner = std::thread::id();
  m_busy = false;
  m_changed.notify_all();
  return true;
}

// The process's named mutexes by name; an entry lives while a handle of the process does.
std::mutex& TableLock() {
  static auto* s_lock = new std::mutex;
  return *s_lock;
}
std::map<std::wstring, std::weak_ptr<CMutexState>>& Table() {
  static auto* s_table = new std::map<std::wstring, std::weak_ptr<CMutexState>>;
  return *s_table;
}

class CMutexObject : public CKernelObject {
 public:
  explicit CMutexObject(std::shared_ptr<CMutexState> state) : m_state(std::move(state)) {}
  DWORD Wait(DWORD milliseconds) override { return m_state->Acquire(milliseconds); }
  bool IsWaitable() const override { return true; }
  CMutexState& State() { return *m_state; }

 private:
  std::shared_ptr<CMutexState> m_state;
};

std::shared_ptr<CMutexState> FindInProcess(const std::wstring& name) {
  auto it = Table().find(name);
  if (it == Table().end()) return nullptr;
  auto state = it->second.lock();
  if (!state) Table().erase(it);
  return state;
}

}  // namespace
}  // namespace win32

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  using namespace win32;
  if (!name || !*name) {
    auto state = std::make_shared<CMutexState>(-1);
    if (initialOwner) state->TakeInitialOwnership();
    SetLastError(ERROR_SUCCESS);
    return MakeHandle(new CMutexObject(state));
  }
  std::wstring key(name);
  std::lock_guard<std::mutex> lock(TableLock());
  if (auto state = FindInProcess(key)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return MakeHandle(new CMutexObject(state));
  }
  bool created = false;
  // Initial ownership is taken while the creator still holds the exclusive existence lock,
  // so no other process can own the mutex first.
  int fd = CreateNamedObjectFile("mutex", key, [&](int f) { return !initialOwner || TryLockByte(f, F_WRLCK, 1); },
                                 created);
  if (fd < 0) return nullptr;
  auto state = std::make_shared<CMutexState>(fd);
  if (created && initialOwner) state->TakeInitialOwnership();
  Table()[key] = state;
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return MakeHandle(new CMutexObject(state));
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  using namespace win32;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::wstring key(name);
  std::lock_guard<std::mutex> lock(TableLock());
  if (auto state = FindInProcess(key)) {
    SetLastError(ERROR_SUCCESS);
    return MakeHandle(new CMutexObject(state));
  }
  int fd = OpenNamedObjectFile("mutex", key);
  if (fd < 0) return nullptr;
  auto state = std::make_shared<CMutexState>(fd);
  Table()[key] = state;
  SetLastError(ERROR_SUCCESS);
  return MakeHandle(new CMutexObject(state));
}

BOOL ReleaseMutex(HANDLE mutex) {
  win32::CKernelObject* reference = win32::ReferenceFromHandle(mutex);
  if (!reference) return FALSE;
  auto* object = dynamic_cast<win32::CMutexObject*>(reference);
  bool released = object && object->State().Release();
  reference->Release();
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!released) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
