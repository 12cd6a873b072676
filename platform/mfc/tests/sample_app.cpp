// A small MFC program on the offscreen platform.
//   sample host <title>: shows dialog 100 titled <title> modally, runs a 50 ms timer, and
//       answers a ping from another process with a pong; ends with 3 when all of that worked.
//   sample ping <title>: finds the host's dialog, pings it with its own window's handle and
//       runs the message loop until the pong arrives; ends with 7.
#include <unistd.h>

#include <cstdio>

#include "platform/mfc.h"

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr UINT kPong = WM_APP + 2;
constexpr UINT kTimer = 1;

const bool s_templates = [] {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER;
  t.cx = 160;
  t.cy = 60;
  t.caption = L"sample";
  t.items = {{1001, L"Static", L"等待中", WS_VISIBLE, 7, 7, 146, 12},
             {IDOK, L"Button", L"确定", WS_VISIBLE, 103, 40, 50, 14}};
  AfxRegisterDialogTemplate(100, t);
  CDialogTemplate hidden = t;
  hidden.style = WS_POPUP;
  AfxRegisterDialogTemplate(101, hidden);
  return true;
}();

class CHostDlg : public CDialog {
 public:
  CHostDlg() : CDialog(100) {}
  int m_ticks = 0;
  bool m_pinged = false;
  CString m_title;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    ChangeWindowMessageFilterEx(m_hWnd, kPing, MSGFLT_ALLOW, nullptr);
    SetTimer(kTimer, 50);
    std::printf("ready %d\n", static_cast<int>(getpid()));
    std::fflush(stdout);
    return TRUE;
  }
  HWND m_pinger = nullptr;

  // The answer goes out once the timer has run, so it tells that the timer works.
  void OnTimer(UINT_PTR id) override {
    if (id != kTimer) return;
    ++m_ticks;
    if (m_pinger) Answer();
  }
  void Answer() {
    ::PostMessageW(m_pinger, kPong, m_ticks > 0 ? 1 : 0, 0);
    GetDlgItem(1001)->SetWindowText(L"已应答");
    KillTimer(kTimer);
    EndDialog(IDOK);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPing) {
      m_pinged = true;
      m_pinger = win32::IntToHandle(static_cast<intptr_t>(wParam));
      if (m_ticks > 0) Answer();
      return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

class CPingDlg : public CDialog {
 public:
  CPingDlg() : CDialog(101) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPong) {
      PostQuitMessage(wParam == 1 ? 7 : 1);
      return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

class CSampleApp : public CWinApp {
 public:
  int m_result = 0;
  CPingDlg m_ping;

  BOOL InitInstance() override {
    CString cmd = m_lpCmdLine;
    int start = 0;
    CString role = cmd.Tokenize(L" ", start);
    CString title = cmd.Tokenize(L" ", start);
    if (role == L"host") {
      CHostDlg dlg;
      dlg.m_title = title;
      m_pMainWnd = &dlg;
      INT_PTR answer = dlg.DoModal();
      m_pMainWnd = nullptr;
      m_result = answer == IDOK && dlg.m_pinged && dlg.m_ticks > 0 ? 3 : 1;
      return FALSE;  // a dialog program: no message loop of its own
    }
    if (role == L"ping") {
      HWND host = ::FindWindowW(L"#32770", title);
      if (!host || !m_ping.Create(101)) {
        m_result = 2;
        return FALSE;
      }
      ChangeWindowMessageFilterEx(m_ping.m_hWnd, kPong, MSGFLT_ALLOW, nullptr);
      m_pMainWnd = &m_ping;
      ::PostMessageW(host, kPing, static_cast<WPARAM>(win32::HandleToInt(m_ping.m_hWnd)), 0);
      return TRUE;  // Run until the pong posts WM_QUIT
    }
    m_result = 64;
    return FALSE;
  }
  int ExitInstance() override {
    if (m_ping.m_hWnd) m_ping.DestroyWindow();
    int quitCode = CWinApp::ExitInstance();
    return m_result ? m_result : quitCode;
  }
};

CSampleApp theApp;

}  // namespace
