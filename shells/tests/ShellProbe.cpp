// A probe that a test preloads into a shell under test (LD_PRELOAD), so that the real
// program can be asked what only its own process can see, and a user's pointer can act in it.
// It links the shared platform layers, so it sees the shell's application and windows; the
// shell's children (its silent updater, the browser engine's processes) start without it. When
// the Qt application exists it waits for the first turn of the event loop (after the start-up,
// in the message loop), then makes a hidden window of class "ShellTestProbe", prints
// {"probe":"ready","window":<hwnd>} on standard output and takes these messages from the test
// process (ShellProbeMessages.h), each answered by one line {"probe":"state",...}:
//   kProbeState               the frame's state (below)
//   kProbeMinimise            minimises the main frame
//   kProbePlace               restores the main frame to 1000 x 700 at (wParam, lParam)
//   kProbeClick               clicks the bar button wParam
//   kProbeDragCaption         drags the caption bar by (wParam, lParam)
//   kProbeDoubleClickCaption  double-clicks the caption bar
//   kProbeShot                pictures the frame with its dialogs as $SHELL_PROBE_OUTPUT/<name>.png
//   kProbeEscapeInPk          presses Escape in the active stock PK dialog
//   kProbeCrash               has the crash hooks, when they are preloaded too, crash the shell
//                             (wParam: how); no answer
// The state: "frame", "visible", "iconic", "zoomed", "rect", "splash", "sharedGl", and what
// shellhand::State() tells (show state, bars, buttons, MDI children, workspace, browser views,
// the PK dialog and table), "popupEscapes" (WM_POPUP_ESCAPE messages the PK dialog's window has
// had), "shot", and "splashPaints": how often the splash was painted before the message loop
// ran; from its application's start the probe asks for a repaint of the splash soon after each
// of its paints, so that number tells whether the splash gets its paints while the start-up runs.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "EnvKit.h"
#include "WindowMessages.h"
#include "platform/mfc.h"
#include "platform/win32/ui/qt_bridge.h"
#include "shells/tests/ShellProbeMessages.h"
#include "testbed/shellhand/ShellHand.h"

namespace {

int g_popupEscapes = 0;
WNDPROC g_dialogProc = nullptr;
QString g_shot;

__attribute__((constructor)) void KeepChildrenFree() { unsetenv("LD_PRELOAD"); }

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
  QJsonObject state = shellhand::State();
  state["probe"] = "state";
  state["frame"] = win32::HandleToInt(frameWnd);
  state["visible"] = frameWnd && ::IsWindowVisible(frameWnd);
  state["iconic"] = frameWnd && ::IsIconic(frameWnd);
  state["zoomed"] = frameWnd && ::IsZoomed(frameWnd);
  RECT rect{};
  if (frameWnd) ::GetWindowRect(frameWnd, &rect);
  state["rect"] = QJsonArray{int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
  state["splash"] = splash && owner == GetCurrentProcessId();
  state["sharedGl"] = QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts);
  state["popupEscapes"] = g_popupEscapes;
  state["shot"] = g_shot;
  state["splashPaints"] = s_splashPaints;
  std::printf("%s\n", QJsonDocument(state).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
}

// Notes the frame's WM_POPUP_ESCAPE on the PK dialog's window, then hands everything on.
LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_POPUP_ESCAPE) ++g_popupEscapes;
  return ::CallWindowProcW(g_dialogProc, hwnd, message, wParam, lParam);
}

void EscapeInPk() {
  QWidget* dialog = shellhand::PkDialog();
  if (!dialog) return;
  HWND handle = win32::WindowHandleOf(dialog);
  if (!g_dialogProc)
    g_dialogProc =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogProc)));
  dialog->activateWindow();
  shellhand::PumpUntil([dialog] { return QApplication::activeWindow() == dialog; }, 10);
  // Where the keyboard puts a key: the window's focus widget, or the window.
  QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
  QTest::keyClick(target, Qt::Key_Escape);
  QApplication::processEvents();
}

void Shot(WPARAM which) {
  static const char* const kNames[] = {"frame", "frame-bars", "frame-home", "frame-pk"};
  const QString folder = qEnvironmentVariable("SHELL_PROBE_OUTPUT");
  if (folder.isEmpty() || which >= 4) return;
  const QString path = folder + "/" + kNames[which] + ".png";
  g_shot = shellhand::FramePicture().save(path) ? path : QString();
}

HWND CaptionBar() { return shellhand::Bar(L"EnvKitCaptionBar"); }

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWinApp* app = AfxGetApp();
  CWnd* frame = app ? app->m_pMainWnd : nullptr;
  switch (message) {
    case kProbeState: break;
    case kProbeMinimise:
      if (frame) frame->ShowWindow(SW_MINIMIZE);
      break;
    case kProbePlace:
      if (frame) {
        frame->ShowWindow(SW_RESTORE);
        frame->MoveWindow(static_cast<int>(wParam), static_cast<int>(lParam), 1000, 700);
      }
      break;
    case kProbeClick: shellhand::Click(shellhand::Button(static_cast<int>(wParam))); break;
    case kProbeDragCaption:
      shellhand::Drag(CaptionBar(), QPoint(100, 8), QPoint(static_cast<int>(wParam), static_cast<int>(lParam)));
      break;
    case kProbeDoubleClickCaption: shellhand::DoubleClick(CaptionBar(), QPoint(100, 8)); break;
    case kProbeShot: Shot(wParam); break;
    case kProbeEscapeInPk: EscapeInPk(); break;
    case kProbeCrash: {
      using CrashHook = void (*)(int how);
      if (auto crash = reinterpret_cast<CrashHook>(dlsym(RTLD_DEFAULT, "ShellCrashHooksCrash")))
        crash(static_cast<int>(wParam));
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  PrintState();
  return 0;
}

void MakeProbeWindow() {
  WNDCLASSEXW probeClass{};
  probeClass.cbSize = sizeof(probeClass);
  probeClass.lpfnWndProc = ProbeProc;
  probeClass.lpszClassName = L"ShellTestProbe";
  RegisterClassExW(&probeClass);
  HWND probe = CreateWindowExW(0, L"ShellTestProbe", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  for (UINT message = kProbeState; message <= kProbeEscapeInPk; ++message)
    ChangeWindowMessageFilterEx(probe, message, MSGFLT_ALLOW, nullptr);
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
