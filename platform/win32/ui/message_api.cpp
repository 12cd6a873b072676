// Posting, sending, timers and the thread's queue; posts to other processes' windows.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "platform/win32/errors.h"
#include "platform/win32/text.h"
#include "platform/win32/ui/peer_socket.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/ui/runtime_folder.h"
#include "platform/win32/ui/window_directory.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::CSentCall;
using win32::ui::CThreadQueue;
using win32::ui::CWindowPtr;
using win32::ui::CWindowRegistry;

namespace {

MSG MakeMsg(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  // Milliseconds of the steady clock cut to 32 bits, so the value wraps and only differences
  // between times mean anything.
  m.time = static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  return m;
}

CThreadQueue* QueueOf(const CWindowPtr& entry) {
  std::lock_guard<std::mutex> lock(CWindowRegistry::Instance().Mutex());
  // The check runs under the registry mutex, so a window being destroyed yields no queue and
  // callers report it as invalid.
  return entry->destroying ? nullptr : entry->queue;
}

}  // namespace

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) {
    // With no window, the message goes to the calling thread's own queue with a null hwnd, and
    // this path cannot fail.
    CThreadQueue::Current()->Post(MakeMsg(nullptr, msg, wParam, lParam));
    return TRUE;
  }
  if (CWindowPtr entry = CWindowRegistry::Instance().Find(hwnd)) {
    CThreadQueue* queue = QueueOf(entry);
    if (!queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue->Post(MakeMsg(hwnd, msg, wParam, lParam));
    return TRUE;
  }
  win32::ui::CWindowRecord record;
  // A handle not found in this process is looked up in the shared directory of other processes'
  // windows.
  if (win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record)) {
    // As the system's message filter does, the sender hears of a message the window refuses.
    if (!record.Accepts(msg)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Delivery over the peer socket has no reply; TRUE means only that the datagram was written.
    if (win32::ui::CPeerSocket::Instance().Send(record.pid, hwnd, msg, wParam, lParam)) return TRUE;
    SetLastError(ERROR_BROKEN_PIPE);
    return FALSE;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowPtr entry = CWindowRegistry::Instance().Find(hwnd);
  if (!entry || entry->destroying) {
    if (hwnd && !entry) {
      win32::ui::CWindowRecord record;
      if (win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record))
        std::fprintf(stderr, "win32: SendMessageW to another process's window is not delivered (0x%X)\n", msg);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // On the owning thread the procedure is called directly, with no queueing.
  if (entry->tid == win32::ui::CurrentThreadId()) return win32::ui::CallProcedure(entry, msg, wParam, lParam);
  CThreadQueue* target = QueueOf(entry);
  if (!target) return 0;
  auto call = std::make_shared<CSentCall>();
  call->msg = MakeMsg(hwnd, msg, wParam, lParam);
  target->Send(call);
  // While waiting, answer what other threads send to this thread's windows, as Windows
  // does, so that two threads sending to each other do not lock up.
  CThreadQueue* own = CThreadQueue::Current();
  // The call is woken by `done` or rechecked every 20 ms; between waits the lock is dropped so
  // that calls sent to this thread can run without holding it.
  std::unique_lock<std::mutex> lock(call->mutex);
  while (!call->finished) {
    call->done.wait_for(lock, std::chrono::milliseconds(20));
    if (call->finished) break;
    lock.unlock();
    own->RunSentCalls();
    lock.lock();
  }
  // `result` is read only after `finished` is seen under the call's mutex.
  return call->result;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (!hwnd) return CThreadQueue::Current()->SetTimer(nullptr, id, elapse, proc);
  CWindowPtr entry = CWindowRegistry::Instance().Find(hwnd);
  CThreadQueue* queue = entry ? QueueOf(entry) : nullptr;
  if (!queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (entry->tid == win32::ui::CurrentThreadId()) return queue->SetTimer(hwnd, id, elapse, proc);
  // On another thread the timer is set later on the queue's own thread, so the given id is
  // returned without knowing whether setting it succeeded.
  QMetaObject::invokeMethod(
      queue, [queue, hwnd, id, elapse, proc] { queue->SetTimer(hwnd, id, elapse, proc); }, Qt::QueuedConnection);
  return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (!hwnd) return CThreadQueue::Current()->KillTimer(nullptr, id) ? TRUE : FALSE;
  CWindowPtr entry = CWindowRegistry::Instance().Find(hwnd);
  CThreadQueue* queue = entry ? QueueOf(entry) : nullptr;
  if (!queue) return FALSE;
  if (entry->tid == win32::ui::CurrentThreadId()) return queue->KillTimer(hwnd, id) ? TRUE : FALSE;
  // As with SetTimer, the kill happens later on the owning thread, and TRUE is returned at once.
  QMetaObject::invokeMethod(
      queue, [queue, hwnd, id] { queue->KillTimer(hwnd, id); }, Qt::QueuedConnection);
  return TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  return CThreadQueue::Current()->Peek(msg, hwnd, filterMin, filterMax, removeMsg & PM_REMOVE) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  CThreadQueue* queue = CThreadQueue::Current();
  for (;;) {
    // WM_QUIT is still removed and copied into `msg`, but it ends a GetMessage loop by returning
    // FALSE.
    if (queue->Peek(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    queue->WaitForPosted(INFINITE);
  }
}

BOOL TranslateMessage(const MSG*) {
  // Characters are produced with the key messages already (see QWindowWidget).
  return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback carries the TIMERPROC in lParam, and the callback gets the message
  // time as its fourth argument.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  CWindowPtr entry = CWindowRegistry::Instance().Find(msg->hwnd);
  if (!entry || entry->destroying) return 0;
  return win32::ui::CallProcedure(entry, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) { CThreadQueue::Current()->PostQuit(exitCode); }

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The numbers live in one file of the runtime folder, so every process of the user gets
  // the same number for the same name (compared without case, as Windows does).
  std::wstring lowered = name;
  // Lowercasing makes names that differ only in case map to the same line of the file.
  for (wchar_t& c : lowered) c = static_cast<wchar_t>(towlower(c));
  std::string key = win32::WideToUtf8(lowered);
  std::string folder = win32::ui::RuntimeFolder("windows");
  if (folder.empty()) return 0;
  std::string path = folder + "/messages";
  // O_NOFOLLOW refuses a symbolic link in place of the file, and 0600 keeps a newly created file
  // to its owner.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  UINT number = 0;
  // A zeroed flock with l_len 0 locks the whole file; the open-file lock blocks until it is free
  // and serialises processes that register at the same time.
  if (fcntl(fd, F_OFD_SETLKW, &fl) == 0) {
    std::ifstream in(path);
    std::string line;
    UINT index = 0;
    while (std::getline(in, line)) {
      if (line == key) {
        // The number is 0xC000 plus the zero-based line of the name; e.g. the third name in the
        // file gets 0xC002.
        number = 0xC000 + index;
        break;
      }
      ++index;
    }
    // The cap of 0x3FFF lines keeps numbers below 0xFFFF; a full file, a failed write or a failed
    // lock leaves `number` at 0, which reports failure.
    if (!number && index < 0x3FFF) {
      std::string record = key + "\n";
      lseek(fd, 0, SEEK_END);
      if (write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size())) number = 0xC000 + index;
    }
  }
  close(fd);
  return number;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  CWindowPtr entry = CWindowRegistry::Instance().Find(hwnd);
  auto* widget = entry ? entry->widget.data() : nullptr;
  HDC dc = widget ? widget->PaintContext() : nullptr;
  if (paint) {
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    if (widget) {
      RECT client{};
      GetClientRect(hwnd, &client);
      // The paint area is always the whole client rectangle.
      paint->rcPaint = client;
    }
  }
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

// The hook keeps its queue, so that unhooking finds the list it was put in.
struct HHOOK__ {
  HOOKPROC proc;
  CThreadQueue* queue;
};

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  // Hooks of the calling thread only; global hooks do not exist here.
  if (idHook != WH_GETMESSAGE || !proc ||
      (threadId != 0 && threadId != static_cast<DWORD>(win32::ui::CurrentThreadId()))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CThreadQueue* queue = CThreadQueue::Current();
  HHOOK hook = new HHOOK__{proc, queue};
  // New hooks go in front, so the newest hook runs first in the chain.
  queue->m_getMessageHooks.insert(queue->m_getMessageHooks.begin(), hook);
  return hook;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  if (!hook) return FALSE;
  auto& hooks = hook->queue->m_getMessageHooks;
  auto it = std::find(hooks.begin(), hooks.end(), hook);
  if (it == hooks.end()) return FALSE;
  hooks.erase(it);
  delete hook;
  return TRUE;
}

// With a null hook, the first hook of the thread runs (how the queue starts the chain).
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto& hooks = CThreadQueue::Current()->m_getMessageHooks;
  auto it = hook ? std::find(hooks.begin(), hooks.end(), hook) : hooks.begin();
  // A known hook moves on to the one after it, while an unknown hook points at the end; past the
  // last hook the chain answers 0.
  if (hook && it != hooks.end()) ++it;
  return it == hooks.end() ? 0 : (*it)->proc(code, wParam, lParam);
}

BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, PCHANGEFILTERSTRUCT changeFilter) {
  if (action > MSGFLT_DISALLOW || (changeFilter && changeFilter->cbSize != sizeof(CHANGEFILTERSTRUCT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CWindowPtr entry = CWindowRegistry::Instance().Find(hwnd);
  if (!entry) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD status = MSGFLTINFO_NONE;
  {
    std::lock_guard<std::mutex> lock(CWindowRegistry::Instance().Mutex());
    std::set<UINT>& allowed = entry->acceptedFromOthers;
    if (action == MSGFLT_RESET) {
      allowed.clear();
    } else if (action == MSGFLT_ALLOW) {
      // `status` stays MSGFLTINFO_NONE only when the set changed, and a reset always counts as a
      // change.
      if (!allowed.insert(message).second) status = MSGFLTINFO_ALREADYALLOWED_FORWND;
    } else if (allowed.erase(message) == 0) {
      status = MSGFLTINFO_ALREADYDISALLOWED_FORWND;
    }
  }
  // Senders in other processes read the filter from the directory.
  if (status == MSGFLTINFO_NONE) CWindowRegistry::Instance().Publish();
  if (changeFilter) changeFilter->ExtStatus = status;
  return TRUE;
}

namespace win32 {

MessagePreTranslator SetThreadMessagePreTranslator(MessagePreTranslator hook) {
  CThreadQueue* queue = CThreadQueue::Current();
  MessagePreTranslator previous = queue->m_preTranslator;
  queue->m_preTranslator = hook;
  return previous;
}

void PaintPendingWindows() {
  CThreadQueue* queue = CThreadQueue::Current();
  // The count is raised only while processEvents runs pending events and skips user input, socket
  // notifiers and X11 timers, and it is lowered again afterwards.
  ++queue->m_postedHeld;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                  QEventLoop::X11ExcludeTimers);
  --queue->m_postedHeld;
}

WindowCreateHook SetThreadWindowCreateHook(WindowCreateHook hook) {
  CThreadQueue* queue = CThreadQueue::Current();
  WindowCreateHook previous = queue->m_createHook;
  queue->m_createHook = hook;
  return previous;
}

QWidget* WidgetFromHandle(HWND hwnd) {
  CWindowPtr entry = CWindowRegistry::Instance().Find(hwnd);
  if (!entry) return nullptr;
  if (entry->widget) return entry->widget.data();
  // For a layer window `widget` wins; otherwise this is the Qt window's pointer, possibly null.
  return entry->qtWindow.data();  // a Qt window's handle (window_qt.cpp)
}

HWND HandleFromWidget(const QWidget* widget) {
  auto* w = dynamic_cast<const win32::ui::QWindowWidget*>(widget);
  return w ? w->Handle() : nullptr;
}

}  // namespace win32

struct HDC__ {
  QPainter* painter;
  unsigned long long serial;
  bool hasClip = false;
  QRegion clip;
};

namespace win32 {

HDC MakeDeviceContext(QPainter* painter) {
  static std::atomic<unsigned long long> s_serial{0};
  // The counter is pre-incremented, so the first context gets serial 1 and 0 is left for a null
  // context.
  return new HDC__{painter, ++s_serial, false, QRegion()};
}
void SetDeviceContextClip(HDC dc, const QRegion& clip) {
  if (!dc) return;
  dc->hasClip = true;
  dc->clip = clip;
}
bool DeviceContextClip(HDC dc, QRegion* clip) {
  if (!dc || !dc->hasClip) return false;
  if (clip) *clip = dc->clip;
  return true;
}
unsigned long long DeviceContextSerial(HDC dc) { return dc ? dc->serial : 0; }
QPainter* PainterFromDC(HDC dc) { return dc ? dc->painter : nullptr; }
void SetDeviceContextPainter(HDC dc, QPainter* painter) {
  if (dc) dc->painter = painter;
}
void ReleaseDeviceContext(HDC dc) { delete dc; }

}  // namespace win32
