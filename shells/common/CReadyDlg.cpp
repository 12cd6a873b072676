#include "CReadyDlg.h"

#include <unistd.h>

#include "MiscKit.h"
#include "resource.h"

namespace {

const int kSplashWidth = 480, kSplashHeight = 310;  // at 96 DPI
// The front window is checked on a timer too, in case an activation reached no window of
// the splash.
const UINT_PTR kFrontCheckTimer = 1;
const UINT kFrontCheckMs = 100;

}  // namespace

IMPLEMENT_DYNAMIC(CReadyDlg, CDialog)

CReadyDlg::CReadyDlg(HWND* phReadyDlg, HICON icon, const std::wstring& appDir, int dpi)
    : CDialog(IDD_READY_DIALOG), m_hIcon(icon), m_strAppDir(appDir), m_phReadyDlg(phReadyDlg), m_nDPI(dpi) {}

std::wstring CReadyDlg::SplashFileFor(const std::wstring& appDir, int dpi) {
  const wchar_t* file = dpi <= 96    ? L"\\res\\liveupdate\\splash_file.bmp"
                        : dpi <= 120 ? L"\\res\\liveupdate\\splash_file@125.bmp"
                                     : L"\\res\\liveupdate\\splash_file@150.bmp";
  return appDir + file;
}

BOOL CReadyDlg::CreateAndShow() {
  if (!Create(IDD_READY_DIALOG, CWnd::FromHandle(::GetDesktopWindow()))) return FALSE;
  m_bAutoDelete = true;
  ShowWindow(SW_SHOW);
  SetForegroundWindow();
  // Painted now: the start-up goes on blocking this thread.
  UpdateWindow();
  SetTimer(kFrontCheckTimer, kFrontCheckMs);
  return TRUE;
}

void CReadyDlg::Pump(HWND splash) {
  MSG msg;
  while (::IsWindow(splash) && ::PeekMessageW(&msg, splash, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // The window system's exposures and the repaints due; every other window's messages wait
  // for the message loop.
  if (::IsWindow(splash)) win32::PaintPendingWindows();
}

BOOL CReadyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  SetWindowText(L"青川终端");
  ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  m_nDPI = QZDPI::GetMainMonitorDPI();
  std::wstring file = SplashFileFor(m_strAppDir, m_nDPI);
  HANDLE picture =
      ::LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
  if (!picture || !m_bmpSplash.Attach(static_cast<HBITMAP>(picture))) m_bmpSplash.LoadBitmap(IDB_SPLASH);
  MoveWindow(0, 0, QZDPI::Scale(m_nDPI, kSplashWidth), QZDPI::Scale(m_nDPI, kSplashHeight));
  CenterWindow();
  if (m_phReadyDlg) *m_phReadyDlg = m_hWnd;
  SetForegroundWindow();
  return TRUE;
}

void CReadyDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CLightCanvas canvas(dc.GetSafeHdc(), m_nDPI);
  // Stretched over the whole window (MiscKit's flag asks for stretching), so the fallback
  // picture fills the splash at every DPI.
  canvas.DrawBitmap(0, 0, client.Width(), client.Height(), m_bmpSplash.Handle(), CLightCanvas::NO_COLOR, TRUE);
}

BOOL CReadyDlg::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CReadyDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

bool CReadyDlg::AnotherOwnWindowIsActive() const {
  HWND front = ::GetForegroundWindow();
  if (!front || front == m_hWnd) return false;
  DWORD process = 0;
  ::GetWindowThreadProcessId(front, &process);
  return process == static_cast<DWORD>(getpid());
}

LRESULT CReadyDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      End();  // the object is gone after this
      return 0;
    case WM_TIMER:
      if (wParam != kFrontCheckTimer) break;
      if (AnotherOwnWindowIsActive()) End();  // the object is gone after this
      return 0;
    case WM_SHOWWINDOW:
      // Hidden (not merely minimised): the splash is over. The end is posted, as a hide may
      // come from inside the window's own destruction.
      if (!wParam && !m_ending && !::IsWindowVisible(m_hWnd)) PostMessage(WM_CLOSE);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && !m_ending && AnotherOwnWindowIsActive()) PostMessage(WM_CLOSE);
      break;
    case WM_DESTROY:
      m_ending = true;
      KillTimer(kFrontCheckTimer);
      break;
    default: break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CReadyDlg::End() {
  if (m_ending || !m_hWnd) return;
  m_ending = true;
  DestroyWindow();
}

void CReadyDlg::PostNcDestroy() {
  if (m_phReadyDlg) *m_phReadyDlg = nullptr;
  CDialog::PostNcDestroy();
  if (m_bAutoDelete) delete this;
}
