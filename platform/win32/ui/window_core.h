// Inside the window layer: the process's windows and the per-thread message queues.
#pragma once

#include <sys/types.h>

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/message.h"

class QTimer;
class QWidget;

namespace win32::ui {

class CThreadQueue;
class QWindowWidget;

struct CWindowClass {
  std::wstring name;
  WNDPROC proc = nullptr;
  HBRUSH background = nullptr;
};

// One window of this process. Fields are guarded by the registry's mutex, except `widget`,
// `timers` and the paint state, which only the owning thread touches.
struct CWindowEntry {
  HWND hwnd = nullptr;
  std::wstring className;
  std::wstring title;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  LONG_PTR font = 0;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // owned pop-ups
  bool enabled = true;
  bool destroying = false;
  std::map<std::wstring, HANDLE> props;
  std::set<UINT> acceptedFromOthers;
  CThreadQueue* queue = nullptr;
  pid_t tid = 0;
  QPointer<QWindowWidget> widget;
  // A Qt top-level window that the layer did not make (window_qt.cpp): the handle stands for
  // it and its messages go to the widget's nativeEvent. The layer changes only its show
  // state, maximised or minimised state and place (window_qt_placement.cpp).
  QPointer<QWidget> qtWindow;
  // Set by DefWindowProcW while a paint runs: the widget then draws the class's default.
  bool defaultErase = false;
  bool defaultPaint = false;
  bool defaultNcPaint = false;
  // As on Windows, a paint asks for its erase first and only then sends WM_ERASEBKGND: an
  // InvalidateRect without erase made during a paint (an erase handler that invalidates the
  // window, say) brings one more paint, and that one sends no WM_ERASEBKGND. A resize, a show
  // or an invalidation with erase asks for the erase again.
  bool painting = false;
  bool skipNextErase = false;
  bool pressed = false;
  // The client area: the window's rectangle less these widths, as WM_NCCALCSIZE last set
  // them. The widget is the whole window; children sit in and painting draws in the client.
  RECT clientInsets{0, 0, 0, 0};
  bool calculatingClient = false;
  // Maximising and minimising are kept here (WS_MAXIMIZE, WS_MINIMIZE in `style`), as no
  // window manager may be there to do it: the place to go back to, and whether a minimised
  // window goes back to being maximised.
  RECT restoreRect{0, 0, 0, 0};
  bool restoreMaximized = false;
};

typedef std::shared_ptr<CWindowEntry> CWindowPtr;

class CWindowRegistry {
 public:
  static CWindowRegistry& Instance();

  void Add(const CWindowPtr& entry);
  void Remove(HWND hwnd);
  CWindowPtr Find(HWND hwnd);
  std::vector<CWindowPtr> All();
  std::vector<CWindowPtr> ChildrenOf(HWND parent);
  std::vector<CWindowPtr> OwnedBy(HWND owner);
  std::mutex& Mutex() { return m_mutex; }
  // Rewrites this process's record in the window directory.
  void Publish();

  bool RegisterClass(const CWindowClass& windowClass);
  bool UnregisterClass(const std::wstring& name);
  bool FindClass(const std::wstring& name, CWindowClass& out);

 private:
  CWindowRegistry();
  std::mutex m_mutex;
  std::map<HWND, CWindowPtr> m_windows;
  std::map<std::wstring, CWindowClass> m_classes;  // by lower-case name
};

// A message sent from another thread, answered by the owning thread.
struct CSentCall {
  MSG msg{};
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  LRESULT result = 0;
  void Finish(LRESULT value);
};

// The message queue of one thread: posted messages in order, sent calls first, timers.
class CThreadQueue : public QObject {
 public:
  static CThreadQueue* Current();
  ~CThreadQueue() override;

  void Post(const MSG& msg);
  void Send(const std::shared_ptr<CSentCall>& call);
  void RunSentCalls();
  bool Peek(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove);
  bool WaitForPosted(DWORD milliseconds);
  void PostQuit(int exitCode);

  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillTimersOf(HWND hwnd);

  MessagePreTranslator m_preTranslator = nullptr;
  void (*m_createHook)(HWND) = nullptr;
  std::vector<HHOOK> m_getMessageHooks;  // newest first
  int m_inGetMessageHooks = 0;           // hooks are running on a message taken from the queue
  int m_postedHeld = 0;                  // posted messages wait for the loop (PaintPendingWindows)
  HWND m_cursorWindow = nullptr;         // the window whose WM_SETCURSOR runs

 protected:
  bool event(QEvent* event) override;

 private:
  CThreadQueue();
  void DeliverOnePosted();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<MSG> m_posted;
  std::deque<std::shared_ptr<CSentCall>> m_sent;
  std::map<std::pair<HWND, UINT_PTR>, QTimer*> m_timers;
  UINT_PTR m_nextThreadTimer = 1;
};

pid_t CurrentThreadId();
// A queued message on its thread: Qt's native filters, the pre-translator, then dispatch.
void DeliverQueued(MSG msg);
// A queued message's way before its window: the thread's WH_GETMESSAGE hooks, Qt's native
// filters, then the pre-translator; true when one of them consumed it.
bool OfferQueued(MSG& msg);
LRESULT CallProcedure(const CWindowPtr& entry, UINT msg, WPARAM wParam, LPARAM lParam);
// The incoming side of posts from other processes.
void ReceiveFromOtherProcess(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, pid_t sender);
void EnsureDirectoryPresence();
// Turns the session manager's question into WM_QUERYENDSESSION for the GUI thread's windows.
void EnsureSessionBridge();

}  // namespace win32::ui
