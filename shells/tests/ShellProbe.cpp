// A probe that a test preloads into a shell under test (LD_PRELOAD), so that the real
// program can be asked what only its own process can see. It links the shared platform
// layers, so it sees the shell's application and windows. When the Qt application exists it
// waits for the first turn of the event loop (after the start-up, in the message loop), then
// makes a hidden window of class "ShellTestProbe", prints {"probe":"ready","window":<hwnd>}
// on standard output and takes these messages from the test process:
//   kProbeState     prints {"probe":"state","frame":..,"visible":..,"iconic":..,"zoomed":..,"rect":[..],...},
//                   with "splashPaints": how often the splash was painted before the message
//                   loop ran; from its application's start the probe asks for a repaint of the
//                   splash soon after each of its paints, so that number tells whether the
//                   splash gets its paints while the start-up runs
//   kProbeMinimise  minimises the main frame, then prints the state
//   kProbePlace     restores the main frame to 1000 x 700 at (wParam, lParam), then prints the state
//   kProbeCrash     has the crash hooks, when they are preloaded too, crash the shell (wParam: how)
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <cwchar>

#include "platform/mfc.h"
#include "shells/tests/ShellProbeMessages.h"

namespace {

bool s_loopRuns = false;
int s_splashPaints = 0;

bool IsSplash(QWidget* widget) {
  HWND window = win32::HandleFromWidget(widget);
  wchar_t className[64] = {}, title[64] = {};
  return window && ::GetClassNameW(window, className, 64) && std::wcscmp(className, L"#32770") == 0 &&
         ::GetWindowTextW(window, title, 64) && std::wcscmp(title, L"青川终端") == 0;
}

// Counts the splash's paints during the start-up. After each one the next event of any other
// object (the start-up makes many) asks for a repaint of the splash, as the window system
// would when the splash is uncovered.
class CSplashPaints : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (s_loopRuns) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::Paint && widget && widget->isWindow() && IsSplash(widget)) {
      ++s_splashPaints;
      m_splash = widget;
      m_repaintAsked = false;
    } else if (m_splash && object != m_splash && !m_repaintAsked) {
      m_repaintAsked = true;
      m_splash->update();
    }
    return false;
  }

 private:
  QPointer<QWidget> m_splash;
  bool m_repaintAsked = false;
};

void PrintState() {
  CWinApp* app = AfxGetApp();
  CWnd* frame = app ? app->m_pMainWnd : nullptr;
  HWND frameWnd = frame ? frame->m_hWnd : nullptr;
  HWND splash = ::FindWindowW(L"#32770", L"青川终端");
  DWORD owner = 0;
  if (splash) ::GetWindowThreadProcessId(splash, &owner);
  RECT rect{};
  if (frameWnd) ::GetWindowRect(frameWnd, &rect);
  std::printf(
      "{\"probe\":\"state\",\"frame\":%d,\"visible\":%s,\"iconic\":%s,\"zoomed\":%s,"
      "\"rect\":[%ld,%ld,%ld,%ld],\"splash\":%s,\"sharedGl\":%s,\"splashPaints\":%d}\n",
      win32::HandleToInt(frameWnd), frameWnd && ::IsWindowVisible(frameWnd) ? "true" : "false",
      frameWnd && ::IsIconic(frameWnd) ? "true" : "false", frameWnd && ::IsZoomed(frameWnd) ? "true" : "false",
      static_cast<long>(rect.left), static_cast<long>(rect.top), static_cast<long>(rect.right),
      static_cast<long>(rect.bottom), splash && owner == GetCurrentProcessId() ? "true" : "false",
      QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) ? "true" : "false", s_splashPaints);
  std::fflush(stdout);
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbeState) {
    PrintState();
    return 0;
  }
  if (message == kProbeMinimise) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd) app->m_pMainWnd->ShowWindow(SW_MINIMIZE);
    PrintState();
    return 0;
  }
  if (message == kProbePlace) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd) {
      app->m_pMainWnd->ShowWindow(SW_RESTORE);
      app->m_pMainWnd->MoveWindow(static_cast<int>(wParam), static_cast<int>(lParam), 1000, 700);
    }
    PrintState();
    return 0;
  }
  if (message == kProbeCrash) {
    using CrashHook = void (*)(int how);
    if (auto crash = reinterpret_cast<CrashHook>(dlsym(RTLD_DEFAULT, "ShellCrashHooksCrash")))
      crash(static_cast<int>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MakeProbeWindow() {
  WNDCLASSEXW probeClass{};
  probeClass.cbSize = sizeof(probeClass);
  probeClass.lpfnWndProc = ProbeProc;
  probeClass.lpszClassName = L"ShellTestProbe";
  RegisterClassExW(&probeClass);
  HWND probe = CreateWindowExW(0, L"ShellTestProbe", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ChangeWindowMessageFilterEx(probe, kProbeState, MSGFLT_ALLOW, nullptr);
  ChangeWindowMessageFilterEx(probe, kProbeMinimise, MSGFLT_ALLOW, nullptr);
  ChangeWindowMessageFilterEx(probe, kProbePlace, MSGFLT_ALLOW, nullptr);
  ChangeWindowMessageFilterEx(probe, kProbeCrash, MSGFLT_ALLOW, nullptr);
  std::printf("{\"probe\":\"ready\",\"window\":%d}\n", win32::HandleToInt(probe));
  std::fflush(stdout);
}

// The start-up lets Qt's queued work run while it paints its splash: the probe waits for the
// message loop itself.
void WhenTheLoopRuns() {
  if (QThread::currentThread()->loopLevel() == 0) {
    QTimer::singleShot(0, &WhenTheLoopRuns);
    return;
  }
  s_loopRuns = true;
  MakeProbeWindow();
}

void StartProbe() {
  QCoreApplication::instance()->installEventFilter(new CSplashPaints);
  QTimer::singleShot(0, &WhenTheLoopRuns);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
