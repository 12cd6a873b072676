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
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/named_object.h"

namespace win32 {
namespace {

class CMutexState;

// A thread as an owner of mutexes: made on the thread's first acquisition and ended with
// the thread. Ownership is tied to this object, not to the thread's id (which the system
// reuses for a later thread), and a thread that ends while owning mutexes abandons them.
class COwnerThread {
 public:
  void Owns(const std::shared_ptr<CMutexState>& state) { m_owned.push_back(state); }
  void Released(const CMutexState* state);
  // The thread has ended: whatever it still owns goes to the next waiter as abandoned.
  void End();

 private:
  // Only the thread itself adds and removes entries, so no lock is needed.
  std::vector<std::weak_ptr<CMutexState>> m_owned;
};

// The calling thread's owner object; ended by the thread's exit.
std::shared_ptr<COwnerThread> CurrentOwner() {
  struct CHolder {
    std::shared_ptr<COwnerThread> owner;
    ~CHolder() {
      if (owner) owner->End();
    }
  };
  thread_local CHolder t_holder;
  if (!t_holder.owner) t_holder.owner = std::make_shared<COwnerThread>();
  return t_holder.owner;
}

// One per mutex and process, shared by all the process's handles to it, so that threads
// of one process contend inside the process and the process as a whole holds the
// ownership lock (byte 1) while one of its threads owns the mutex.
//
// Abandonment, as on Windows: a named mutex's file holds one byte at offset 0, '1' while
// the mutex is owned and '0' once it is released. An owner that ends without releasing
// (its thread ends, or its process dies and the kernel drops its locks) leaves '1', and the
// next owner, in whatever process, hears WAIT_ABANDONED.
class CMutexState : public std::enable_shared_from_this<CMutexState> {
 public:
  explicit CMutexState(int fd) : m_fd(fd) {}
  ~CMutexState() {
    if (m_fd >= 0) close(m_fd);
  }

  DWORD Acquire(DWORD milliseconds);
  bool Release();
  // Ownership taken at creation, before any other process could join.
  void TakeInitialOwnership() {
    std::lock_guard<std::mutex> lock(m_lock);
    BecomeOwner();
    m_busy = true;
  }
  void Abandon(const COwnerThread* owner);
  int Descriptor() const { return m_fd; }

  // The owned marker of a named mutex's file.
  static bool WriteMarker(int fd, bool owned) { return pwrite(fd, owned ? "1" : "0", 1, 0) == 1; }

 private:
  using Clock = std::chrono::steady_clock;
  bool TakeFileLock(DWORD milliseconds, Clock::time_point deadline);
  // Called with m_lock held by the thread that now owns the mutex.
  void BecomeOwner() {
    m_owner = CurrentOwner();
    m_owner->Owns(shared_from_this());
    m_recursion = 1;
  }
  // Whether the previous owner ended without releasing; marks the mutex owned.
  bool TakeAbandonedMark() {
    if (m_fd < 0) {
      const bool abandoned = m_abandoned;
      m_abandoned = false;
      return abandoned;
    }
    char marker = '0';
    const bool abandoned = pread(m_fd, &marker, 1, 0) == 1 && marker == '1';
    WriteMarker(m_fd, true);
    return abandoned;
  }

  int m_fd;  // -1 for an unnamed mutex
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::shared_ptr<COwnerThread> m_owner;  // kept alive, so its address never names another thread
  int m_recursion = 0;
  bool m_busy = false;       // a thread of this process owns the mutex or is taking the file lock
  bool m_abandoned = false;  // an unnamed mutex's owner ended without releasing it
};

void COwnerThread::Released(const CMutexState* state) {
  for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
    if (it->lock().get() == state) {
      m_owned.erase(it);
      return;
    }
  }
}

void COwnerThread::End() {
  std::vector<std::weak_ptr<CMutexState>> owned;
  owned.swap(m_owned);
  for (const auto& weak : owned)
    if (auto state = weak.lock()) state->Abandon(this);
}

DWORD CMutexState::Acquire(DWORD milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds == INFINITE ? 0 : milliseconds);
  const std::shared_ptr<COwnerThread> me = CurrentOwner();
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_busy && m_owner == me) {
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
  BecomeOwner();
  return TakeAbandonedMark() ? WAIT_ABANDONED : WAIT_OBJECT_0;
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
  if (!m_busy || !m_owner || m_owner != CurrentOwner() || m_recursion == 0) return false;
  if (--m_recursion > 0) return true;
  if (m_fd >= 0) {
    WriteMarker(m_fd, false);
    UnlockByte(m_fd, 1);
  }
  m_owner->Released(this);
  m_owner.reset();
  m_busy = false;
  m_changed.notify_all();
  return true;
}

void CMutexState::Abandon(const COwnerThread* owner) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_busy || m_owner.get() != owner) return;
  // The owned marker stays: the next owner learns that this one never released.
  if (m_fd >= 0) UnlockByte(m_fd, 1);
  else m_abandoned = true;
  m_recursion = 0;
  m_owner.reset();
  m_busy = false;
  m_changed.notify_all();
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
  // A new mutex starts unowned or owned by its creator, whatever an earlier mutex of the
  // name left in the file.
  int fd = CreateNamedObjectFile(
      "mutex", key,
      [&](int f) { return CMutexState::WriteMarker(f, initialOwner) && (!initialOwner || TryLockByte(f, F_WRLCK, 1)); },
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

int win32::NamedMutexDescriptor(HANDLE mutex) {
  CKernelObject* reference = ReferenceFromHandle(mutex);
  if (!reference) return -1;
  auto* object = dynamic_cast<CMutexObject*>(reference);
  const int descriptor = object ? object->State().Descriptor() : -1;
  reference->Release();
  return descriptor;
}

// Only fcntl: safe inside a signal handler.
void win32::DropNamedMutexHold(int descriptor) {
  if (descriptor < 0) return;
  UnlockByte(descriptor, 1);
  UnlockByte(descriptor, 0);
}
