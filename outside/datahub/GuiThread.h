// Calls queued to the thread that made the centre (the GUI thread), where every answer and
// push is built and delivered. Worker threads hand their results over here; nothing reaches a
// requester inside RequestCmd or on another thread. Close drops what is still queued, so no
// call runs after the centre ends.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/win32/com.h"

class QObject;

namespace datahub {

class CGuiThread {
 public:
  // On the GUI thread; logs when the process has no Qt application to run the calls. Each
  // call holds a reference to `owner` while it runs: a requester that lets go of the owner
  // during a delivery ends it only after the call.
  explicit CGuiThread(IUnknown* owner);
  ~CGuiThread();
  CGuiThread(const CGuiThread&) = delete;
  CGuiThread& operator=(const CGuiThread&) = delete;

  // From any thread: `call` runs later on the GUI thread, unless Close comes first.
  void Post(std::function<void()> call);
  // From the GUI thread: `call` runs there after `ms` milliseconds, unless Close comes first.
  void PostAfter(int ms, std::function<void()> call);
  bool IsCurrent() const;
  // Queued calls that have not started are dropped; later posts are dropped too. Only after
  // every thread that posts here has ended.
  void Close();

 private:
  std::function<void()> Guarded(std::function<void()> call);

  IUnknown* m_owner;
  QObject* m_context;
  std::shared_ptr<std::atomic<bool>> m_open;
  std::shared_ptr<std::atomic<int>> m_running;  // calls of this object running now
};

}  // namespace datahub
