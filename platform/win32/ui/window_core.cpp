/*
 * Emulates Win32 message queues per thread on top of Qt. A process-wide registry maps HWNDs to
 * window entries, and names to window classes without regard to case, all under one mutex. Each
 * thread creates its own CThreadQueue on first use; it is a QObject holding posted messages,
 * pending sent calls and timers. Post, Send and PostQuit append under the queue mutex, wake any
 * waiter and post a Qt event to the queue object, so delivery runs in the owning thread's event
 * loop: sent calls first, then one posted message per event, passed through hooks, the native
 * event filter and the pre-translator before DispatchMessageW. Messages from other processes are
 * queued only if the target window lists them as accepted.
 */
#include "platform/win32/ui/window_core.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>

#include "platform/win32/thread.h"
#include "platform/win32/ui/peer_socket.h"
#include "platform/win32/ui/window_directory.h"

namespace win32::ui {

namespace {

// Two wake-up kinds. A sent event only answers sent calls; each posted event answers sent calls
// and then delivers at most one posted message.
const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::User + 0x3A1);
const QEvent::Type kSentEvent = static_cast<QEvent::Type>(QEvent::User + 0x3A2);

std::wstring Lower(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

// A null hwnd matches any window. Two zero filters match every message; otherwise the range is
// inclusive at both ends.
bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd && m.hwnd != hwnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

}  // namespace

pid_t CurrentThreadId() { return static_cast<pid_t>(GetCurrentThreadId()); }

// ---- registry ----

CWindowRegistry& CWindowRegistry::Instance() {
  // The registry is never deleted, so thread queues destroyed late in the process can still reach
  // it.
  static CWindowRegistry* s_instance = new CWindowRegistry();
  return *s_instance;
}

CWindowRegistry::CWindowRegistry() = default;

void CWindowRegistry::Add(const CWindowPtr& entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An entry with the same handle is replaced.
  m_windows[entry->hwnd] = entry;
}

void CWindowRegistry::Remove(HWND hwnd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_windows.erase(hwnd);
}

CWindowPtr CWindowRegistry::Find(HWND hwnd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_windows.find(hwnd);
  return it == m_windows.end() ? nullptr : it->second;
}

// The copy is made under the lock, so callers can iterate it and call back into the registry
// without holding the mutex.
std::vector<CWindowPtr> CWindowRegistry::All() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<CWindowPtr> all;
  for (auto& [hwnd, entry] : m_windows) all.push_back(entry);
  return all;
}

std::vector<CWindowPtr> CWindowRegistry::ChildrenOf(HWND parent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<CWindowPtr> children;
  for (auto& [hwnd, entry] : m_windows)
    if (entry->parent == parent) children.push_back(entry);
  return children;
}

std::vector<CWindowPtr> CWindowRegistry::OwnedBy(HWND owner) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<CWindowPtr> owned;
  for (auto& [hwnd, entry] : m_windows)
    if (entry->owner == owner && !entry->parent) owned.push_back(entry);
  return owned;
}

// The snapshot is taken under the lock and published after the lock is released; windows being
// destroyed are left out.
void CWindowRegistry::Publish() {
  std::vector<CWindowRecord> records;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [hwnd, entry] : m_windows) {
      if (entry->destroying) continue;
      records.push_back(
          {hwnd, getpid(), entry->tid, entry->parent, entry->className, entry->title, entry->acceptedFromOthers});
    }
  }
  CWindowDirectory::Instance().Publish(records);
}

bool CWindowRegistry::RegisterClass(const CWindowClass& windowClass) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The key is the lowercased name, so names that differ only in case collide. A duplicate keeps
  // the first class and returns false.
  return m_classes.emplace(Lower(windowClass.name), windowClass).second;
}

bool CWindowRegistry::UnregisterClass(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_classes.erase(Lower(name)) > 0;
}

bool CWindowRegistry::FindClass(const std::wstring& name, CWindowClass& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_classes.find(Lower(name));
  if (it == m_classes.end()) return false;
  out = it->second;
  return true;
}

// ---- sent calls ----

void CSentCall::Finish(LRESULT value) {
  std::lock_guard<std::mutex> lock(mutex);
  // Only the first result counts; later calls, such as the one from a queue's destructor, are
  // ignored.
  if (finished) return;
  result = value;
  finished = true;
  done.notify_all();
}

// ---- thread queue ----

namespace {
QThreadStorage<CThreadQueue*>& Queues() {
  static QThreadStorage<CThreadQueue*> s_queues;
  return s_queues;
}
}  // namespace

CThreadQueue* CThreadQueue::Current() {
  // QThreadStorage deletes the stored queue when its thread ends, which runs the destructor below.
  if (!Queues().hasLocalData()) Queues().setLocalData(new CThreadQueue());
  return Queues().localData();
}

CThreadQueue::CThreadQueue() = default;

CThreadQueue::~CThreadQueue() {
  // Nobody will answer any more: release the senders still waiting.
  std::deque<std::shared_ptr<CSentCall>> sent;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    sent.swap(m_sent);
  }
  for (auto& call : sent) call->Finish(0);
  // The thread has ended: its windows go with it, as on Windows.
  bool removed = false;
  // All() is a snapshot taken outside the lock. Each entry's queue is checked and cleared under
  // the registry mutex, because ReceiveFromOtherProcess reads it under that mutex.
  for (auto& entry : CWindowRegistry::Instance().All()) {
    {
      std::lock_guard<std::mutex> lock(CWindowRegistry::Instance().Mutex());
      if (entry->queue != this) continue;
      entry->queue = nullptr;
      entry->destroying = true;
    }
    CWindowRegistry::Instance().Remove(entry->hwnd);
    removed = true;
  }
  // The directory is republished only when at least one window went away.
  if (removed) CWindowRegistry::Instance().Publish();
}

void CThreadQueue::Post(const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posted.push_back(msg);
  }
  // The condition variable wakes a thread blocked in WaitForPosted; the Qt event wakes one running
  // its event loop. Either kind of wait can be in use, so both are signalled.
  m_wake.notify_all();
  QCoreApplication::postEvent(this, new QEvent(kPostedEvent));
}

void CThreadQueue::Send(const std::shared_ptr<CSentCall>& call) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.push_back(call);
  }
  m_wake.notify_all();
  // High priority lets sent calls run ahead of other pending Qt events.
  QCoreApplication::postEvent(this, new QEvent(kSentEvent), Qt::HighEventPriority);
}

// Calls are popped one at a time, and the lock is released while each runs, so a procedure can
// Send or Post to this queue again. A call for an unknown or dying window finishes with 0, so its
// sender is never left waiting.
void CThreadQueue::RunSentCalls() {
  for (;;) {
    std::shared_ptr<CSentCall> call;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_sent.empty()) return;
      call = m_sent.front();
      m_sent.pop_front();
    }
    CWindowPtr entry = CWindowRegistry::Instance().Find(call->msg.hwnd);
    LRESULT result = 0;
    if (entry && !entry->destroying)
      result = CallProcedure(entry, call->msg.message, call->msg.wParam, call->msg.lParam);
    call->Finish(result);
  }
}

bool CThreadQueue::Peek(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
  // Sent calls are answered before the posted messages are looked at. The first match in arrival
  // order wins; msg may be null, and with remove false the message stays queued.
  RunSentCalls();
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
    if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
    if (msg) *msg = *it;
    if (remove) m_posted.erase(it);
    return true;
  }
  return false;
}

bool CThreadQueue::WaitForPosted(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Sent calls count as ready too, so a waiting thread wakes to answer them. An infinite wait
  // always returns true; a timed wait returns false if nothing came.
  auto ready = [this] { return !m_posted.empty() || !m_sent.empty(); };
  if (milliseconds == INFINITE) {
    m_wake.wait(lock, ready);
    return true;
  }
  return m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

void CThreadQueue::PostQuit(int exitCode) {
  // WM_QUIT carries the exit code in wParam and waits behind the messages already posted.
  MSG quit{};
  quit.message = WM_QUIT;
  quit.wParam = static_cast<WPARAM>(exitCode);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posted.push_back(quit);
  }
  m_wake.notify_all();
  QCoreApplication::postEvent(this, new QEvent(kPostedEvent));
}

void CThreadQueue::DeliverOnePosted() {
  // A hook sees a message taken from the queue before its dispatch; what it does with Qt's
  // posted events must not take the messages queued behind it first. They wait their turn,
  // as they do while the thread only paints (PaintPendingWindows).
  if (m_inGetMessageHooks > 0 || m_postedHeld > 0) {
    // The event is posted again, so the message is tried later rather than lost.
    QCoreApplication::postEvent(this, new QEvent(kPostedEvent));
    return;
  }
  MSG msg{};
  bool more;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_posted.empty()) return;  // taken by PeekMessageW meanwhile
    msg = m_posted.front();
    m_posted.pop_front();
    more = !m_posted.empty();
  }
  // A handler may run a nested loop (a modal dialog, a message box). Qt's dispatcher runs
  // posted events in a nested loop only after a new wake-up, so give it one: the messages
  // queued behind this one must keep coming, as they do in a Windows modal loop.
  if (more)
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
  // WM_QUIT is never dispatched to a window; it ends the loop of the thread that takes it.
  if (msg.message == WM_QUIT) {
    // The thread's loops end, as GetMessage returning FALSE ends a Windows loop.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
      QCoreApplication::exit(static_cast<int>(msg.wParam));
    else QThread::currentThread()->exit(static_cast<int>(msg.wParam));
    return;
  }
  DeliverQueued(msg);
}

bool CThreadQueue::event(QEvent* event) {
  // Both wake-up kinds answer sent calls before anything else.
  if (event->type() == kSentEvent) {
    RunSentCalls();
    return true;
  }
  if (event->type() == kPostedEvent) {
    RunSentCalls();
    DeliverOnePosted();
    return true;
  }
  return QObject::event(event);
}

UINT_PTR CThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // A null hwnd takes a fresh id on each call and ignores the one requested. A window timer is
  // keyed by (hwnd, id), so setting (h, 1) twice reuses one QTimer and replaces its callback and
  // period; a period of 5 runs at 10.
  if (!hwnd) id = m_nextThreadTimer++;
  auto key = std::make_pair(hwnd, id);
  QTimer*& timer = m_timers[key];
  if (!timer) {
    timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
  }
  // Dropping the old connection keeps a re-set timer from firing its previous callback as well.
  timer->disconnect();
  QObject::connect(timer, &QTimer::timeout, this, [hwnd, id, proc] {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = WM_TIMER;
    msg.wParam = id;
    // The callback travels in lParam, as it does in a Windows WM_TIMER message.
    msg.lParam = reinterpret_cast<LPARAM>(proc);
    DeliverQueued(msg);
  });
  // Windows raises periods below 10 ms to 10 ms.
  timer->start(static_cast<int>(std::max<UINT>(elapse, 10)));
  return id;
}

bool CThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  auto it = m_timers.find(std::make_pair(hwnd, id));
  if (it == m_timers.end()) return false;
  it->second->stop();
  // deleteLater, because this may run inside the timer's own timeout.
  it->second->deleteLater();
  m_timers.erase(it);
  return true;
}

void CThreadQueue::KillTimersOf(HWND hwnd) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->first.first == hwnd) {
      it->second->stop();
      it->second->deleteLater();
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- delivery ----

void DeliverQueued(MSG msg) {
  // Messages for unknown or dying windows are dropped; thread messages (null hwnd) always go on.
  if (msg.hwnd) {
    CWindowPtr entry = CWindowRegistry::Instance().Find(msg.hwnd);
    if (!entry || entry->destroying) return;
  }
  if (OfferQueued(msg)) return;
  DispatchMessageW(&msg);
}

// Returns true when the native event filter or the pre-translator consumed the message. Hooks may
// change msg but cannot stop it; their count tells DeliverOnePosted to hold back.
bool OfferQueued(MSG& msg) {
  CThreadQueue* own = CThreadQueue::Current();
  if (!own->m_getMessageHooks.empty()) {
    ++own->m_inGetMessageHooks;
    CallNextHookEx(nullptr, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
    --own->m_inGetMessageHooks;
  }
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    long result = 0;
    if (dispatcher->filterNativeEvent("windows_generic_MSG", &msg, &result)) return true;
  }
  return own->m_preTranslator && own->m_preTranslator(&msg);
}

LRESULT CallProcedure(const CWindowPtr& entry, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    // The procedure pointer is read under the registry mutex, and the call is made after the mutex
    // is released, so the procedure may use the registry.
    std::lock_guard<std::mutex> lock(CWindowRegistry::Instance().Mutex());
    proc = entry->proc;
  }
  return proc ? proc(entry->hwnd, msg, wParam, lParam) : DefWindowProcW(entry->hwnd, msg, wParam, lParam);
}

// A rejected message is only reported on stderr. An accepted one is posted, so this returns
// without waiting for the window procedure.
void ReceiveFromOtherProcess(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, pid_t sender) {
  CWindowPtr entry = CWindowRegistry::Instance().Find(hwnd);
  CThreadQueue* queue = nullptr;
  bool accepted = false;
  if (entry) {
    std::lock_guard<std::mutex> lock(CWindowRegistry::Instance().Mutex());
    accepted = entry->acceptedFromOthers.count(msg) > 0 && !entry->destroying;
    queue = entry->queue;
  }
  if (!entry || !accepted || !queue) {
    std::fprintf(stderr, "win32: dropped message 0x%X for window %lu from process %d (%s)\n", msg,
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)), static_cast<int>(sender),
                 !entry      ? "no such window"
                 : !accepted ? "not accepted from other processes"
                             : "thread ended");
    return;
  }
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  queue->Post(m);
}

void EnsureSessionBridge() {
  static std::once_flag s_once;
  // Runs once per process and connects directly, so the handler runs in the thread that emits
  // commitDataRequest, and only top-level windows of that thread are asked. For three windows
  // where the second refuses: the third is never asked, and the first two get WM_ENDSESSION with
  // FALSE.
  std::call_once(s_once, [] {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    QObject::connect(
        app, &QGuiApplication::commitDataRequest, app,
        [](QSessionManager& manager) {
          // Every top-level window of this thread is asked; one refusal keeps the session.
          pid_t self = CurrentThreadId();
          bool allowed = true;
          std::vector<HWND> asked;
          for (const CWindowPtr& entry : CWindowRegistry::Instance().ChildrenOf(nullptr)) {
            if (entry->tid != self || entry->destroying) continue;
            asked.push_back(entry->hwnd);
            if (!SendMessageW(entry->hwnd, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF))) {
              allowed = false;
              break;
            }
          }
          if (!allowed && manager.allowsInteraction()) manager.cancel();
          for (HWND hwnd : asked)
            SendMessageW(hwnd, WM_ENDSESSION, allowed ? TRUE : FALSE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
        },
        Qt::DirectConnection);
  });
}

void EnsureDirectoryPresence() {
  static std::once_flag s_once;
  // The peer socket starts at most once, and only if the window directory is available.
  std::call_once(s_once, [] {
    if (CWindowDirectory::Instance().Available()) CPeerSocket::Instance().Start(&ReceiveFromOtherProcess);
  });
}

}  // namespace win32::ui
