/*
 * Makes the environment's command centre, a message-only window whose procedure shows the log-on
 * window when it gets WM_OP_LOGON_SHOW and records every other application message. Both window
 * classes are registered once per process, on the first CreateCommandCenter. Only one log-on
 * window exists at a time, held in s_logon until its WM_NCDESTROY clears it. s_logonOutcomeNoted
 * lets each log-on window record one outcome; ShowLogon resets it for each new window.
 * DestroyCommandCenter ends the log-on window before the centre.
 */
#include "outside/envkit/CommandCenter.h"

#include "EnvKit.h"
#include "WindowMessages.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/recorder/CallRecord.h"

namespace envkit {
namespace {

const wchar_t kCenterClass[] = L"EnvKitCommandCenter";
const wchar_t kLogonClass[] = L"EnvKitLogonWnd";
const int kLogonWidth = 360, kLogonHeight = 240;

HWND s_logon = nullptr;  // the UI thread's log-on window
// True once the current log-on window has recorded its outcome, so a second closing message for
// the same window is not recorded.
bool s_logonOutcomeNoted = false;

int64_t HandleNumber(HWND window) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(window)); }

void NoteLogonOutcome(const char* outcome) {
  if (s_logonOutcomeNoted) return;
  s_logonOutcomeNoted = true;
  outside::CCallRecord("EnvKit", "LogonWindow::Outcome").Arg("outcome", outcome).Write();
}

LRESULT CALLBACK LogonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // These are the control ids ShowLogon gives its two buttons; any other command goes on to
      // DefWindowProcW.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        NoteLogonOutcome(LOWORD(wParam) == IDOK ? "logon" : "cancel");
        DestroyWindow(hwnd);
        return 0;
      }
      break;
    case WM_CLOSE:
      NoteLogonOutcome("closed");
      DestroyWindow(hwnd);
      return 0;
    case WM_NCDESTROY:
      // Cleared only when this is the current window, so s_logon never names a destroyed window
      // and the next ShowLogon makes a new one.
      if (s_logon == hwnd) s_logon = nullptr;
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterClasses(WNDPROC centerProc) {
  // A function-local static, so registration runs once: the first call's centerProc is the one
  // kept, and a failed result stays false for every later call.
  static const bool s_registered = [centerProc] {
    WNDCLASSEXW center{};
    center.cbSize = sizeof(center);
    center.lpfnWndProc = centerProc;
    center.lpszClassName = kCenterClass;
    WNDCLASSEXW logon{};
    logon.cbSize = sizeof(logon);
    logon.lpfnWndProc = LogonProc;
    logon.lpszClassName = kLogonClass;
    logon.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1));  // COLOR_BTNFACE
    return RegisterClassExW(&center) != 0 && RegisterClassExW(&logon) != 0;
  }();
  return s_registered;
}

// The main frame's window when the environment names one that exists.
HWND MainFrame() {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  HWND frame = env ? env->m_hMainFrameWnd : nullptr;
  // IsWindow keeps a stale frame handle from becoming the owner.
  return frame && IsWindow(frame) ? frame : nullptr;
}

void ShowLogon() {
  // A second request brings the open window forward instead of making another.
  if (s_logon && IsWindow(s_logon)) {
    outside::CCallRecord("EnvKit", "LogonWindow::Show").Arg("again", true).Write();
    ShowWindow(s_logon, SW_SHOW);
    SetForegroundWindow(s_logon);
    return;
  }
  // Centred over the main frame when there is one, else on the work area.
  HWND owner = MainFrame();
  RECT area{};
  // Example: with no frame and a work area 1920 wide from 0, x = (1920 - 360) / 2 = 780.
  if (!owner || !GetWindowRect(owner, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  int x = area.left + (area.right - area.left - kLogonWidth) / 2;
  int y = area.top + (area.bottom - area.top - kLogonHeight) / 2;
  s_logon = CreateWindowExW(0, kLogonClass, L"用户登录", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kLogonWidth,
                            kLogonHeight, owner, nullptr, nullptr, nullptr);
  if (!s_logon) {
    LogLine(L"cannot make the log-on window");
    return;
  }
  // Reset only after the window exists, so a failed creation leaves the previous note as it was.
  s_logonOutcomeNoted = false;
  CreateWindowExW(0, L"Static", L"请登录您的账户", WS_CHILD | WS_VISIBLE, 30, 40, 300, 24, s_logon, nullptr, nullptr,
                  nullptr);
  CreateWindowExW(0, L"Button", L"登录", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 80, 150, 90, 30, s_logon,
                  reinterpret_cast<HMENU>(static_cast<intptr_t>(IDOK)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"取消", WS_CHILD | WS_VISIBLE, 190, 150, 90, 30, s_logon,
                  reinterpret_cast<HMENU>(static_cast<intptr_t>(IDCANCEL)), nullptr, nullptr);
  outside::CCallRecord("EnvKit", "LogonWindow::Show")
      .Arg("again", false)
      .Arg("window", HandleNumber(s_logon))
      .Arg("owner", HandleNumber(owner))
      .Write();
  ShowWindow(s_logon, SW_SHOW);
  SetForegroundWindow(s_logon);
}

LRESULT CALLBACK CenterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_OP_LOGON_SHOW) {
    ShowLogon();
    return 0;
  }
  // Messages below WM_USER are passed on without a record.
  if (message >= WM_USER)
    outside::CCallRecord("EnvKit", "CommandCenter::Message")
        .Arg("message", message)
        .Arg("wParam", static_cast<int64_t>(wParam))
        .Arg("lParam", static_cast<int64_t>(lParam))
        .Write();
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND CreateCommandCenter() {
  if (!RegisterClasses(CenterProc)) {
    LogLine(L"cannot register the command centre's window classes");
    return nullptr;
  }
  // HWND_MESSAGE makes the window message-only: it is never shown, and it takes the messages
  // posted to it on the thread that made it.
  HWND center = CreateWindowExW(0, kCenterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!center) LogLine(L"cannot make the command centre's window");
  return center;
}

void DestroyCommandCenter(HWND center) {
  if (s_logon && IsWindow(s_logon)) DestroyWindow(s_logon);
  s_logon = nullptr;
  if (center && IsWindow(center)) DestroyWindow(center);
}

}  // namespace envkit
