// The update window's messages, timers, buttons, painting and end.
#include "CUpdateDlg.h"

#include "CUpdateCanvas.h"
#include "urldialog/CUrlDlg.h"
#include "LogFile.h"
#include "PathUtil.h"
#include "StateFiles.h"
#include "UpdateMessages.h"
#include "resource.h"

#include "FileSystemUtil.h"

namespace {

// Log tag for the window's message handlers.
constexpr char kTagProc[] = "CUpdateDlg::WindowProc";

}  // namespace

// The worker reaches these cases through SendMessage or PostMessage. Text pointers are sent only
// by SendMessage and stay valid only until the case returns.
LRESULT CUpdateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_UPDATE_STATUS: m_lblStatus.SetText(wParam ? reinterpret_cast<const wchar_t*>(wParam) : L""); return 1;
    case WM_UPDATE_PROGRESS: {
      const int percent = static_cast<int>(wParam);
      // For example, 7 shows as "  7%" and 100 as "100%".
      m_lblPercent.SetText(win32::FormatW(L"%3d%%", percent));
      // Only progress posted with lParam 1 is logged, and only on multiples of five. For example,
      // 45 is logged and 47 is not.
      if (lParam == 1 && percent % 5 == 0) LogInfo(kTagProc, win32::FormatW(L"进度 %d", percent));
      return 1;
    }
    case WM_UPDATE_SKIPBUTTON: OnSkipButtonMessage(wParam); return 1;
    case WM_UPDATE_DONE: OnUpdateDone(wParam); return 1;
    case WM_UPDATE_KILLCLIENT:
      // The client is ended only if the tip dialog is confirmed with OK. The hidden window is then
      // shown.
      if (m_dlgTip.DoModal() == IDOK) {
        KillClientProc();
        RestoreWindow();
      }
      return 1;
    case WM_UPDATE_FORCERESTART: OnForceRestart(lParam); return 1;
    case WM_UPDATE_MISSINGFILES: ShowMissingFilesDialog(); return 1;
    case WM_UPDATE_ACTIVATE: RestoreWindow(); return 1;
    default: return CDialog::WindowProc(message, wParam, lParam);
  }
}

void CUpdateDlg::OnOK() {
  if (m_bBusy) return;  // Enter cannot end a running update
  CDialog::OnOK();
}

void CUpdateDlg::OnCancel() {
  if (m_bBusy) return;  // nor can Esc
  // Ends the dialog directly with IDCANCEL.
  EndDialog(IDCANCEL);
}

BOOL CUpdateDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SKIP) {
    OnSkipUpdate();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_MINIMIZE) {
    ShowWindow(SW_MINIMIZE);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

std::wstring CUpdateDlg::SetStatusText(const std::wstring& text) {
  // SetStatusText sends rather than posts, so c_str() stays valid until the label has the text,
  // even when called from the worker.
  SendMessage(WM_UPDATE_STATUS, reinterpret_cast<WPARAM>(text.c_str()), 0);
  return text;
}

void CUpdateDlg::OnSkipButtonMessage(WPARAM show) {
  // After skip is pressed, the worker's requests to show or hide the button are ignored.
  if (m_bSkipPressed) return;
  m_btnSkip.ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (show) return;
  // The percent figure moves to where the skip button was, at the right edge.
  CRect client, label;
  GetClientRect(&client);
  m_lblPercent.GetWindowRect(&label);
  ScreenToClient(&label);
  const int width = label.Width();
  // The label keeps its top and size. For example, a client right edge of 400 and a width of 40
  // put its left edge at 360.
  m_lblPercent.MoveWindow(client.right - width, label.top, width, label.Height());
}

void CUpdateDlg::OnForceRestart(LPARAM force) {
  // Acts only while the window is hidden. Force 1 shows a notice first, while force 2 ends the
  // client without asking.
  if (!IsHiddenMode()) return;
  if (force == 1)
    MessageBoxW(m_hWnd, L"检测到您的系统有必要的更新，需要立即重启！", L"提示", MB_ICONINFORMATION | MB_TOPMOST);
  LogInfo(kTagProc, win32::FormatW(L"开始杀掉客户端 type = %d", static_cast<int>(force)));
  KillClientProc();
  RestoreWindow();
}

bool CUpdateDlg::CheckFileExists(const std::wstring& path) {
  if (PathExists(path)) return true;
  LogInfo("CUpdateDlg::WindowProc::CheckFileExists", L"缺少文件:" + path);
  return false;
}

void CUpdateDlg::OnUpdateDone(WPARAM result) {
  LogInfo(kTagProc, L"工作线程退出。");
  // The upgrade report is written before the outcome is judged.
  m_opFile.WriteUpgradeDetail(m_strDir);
  m_lblPercent.SetText(L"");

  bool missing = false;
  // Stops at the first missing file. Each check logs the path it did not find.
  for (const std::wstring& path :
       {m_strDir + L"\\config\\liveupdatecfg.ini", m_strDir + L"\\ferrowin.exe", m_opFile.GetClientExePath(m_strDir)}) {
    if (!CheckFileExists(path)) {
      missing = true;
      break;
    }
  }
  if (!m_opFile.m_strTradeBinFile.empty() && !CheckFileExists(m_strDir + L"\\" + m_opFile.m_strTradeBinFile))
    missing = true;
  // A run that ends with the flag still at 3 left the installation half installed, so it counts as
  // missing files.
  if (ReadLiveUpdateFlag(m_strDir) == UpdateFlag_Installing) missing = true;
  if (missing) m_bNeedRepair = true;
  if (m_bNeedRepair) RestoreWindow();

  if (missing) {
    KillClientProc();
    ShowMissingFilesDialog();
  } else {
    // Here repair was requested but no file is missing, so the user is asked. OK marks a full
    // update, ends the client and starts a new updater of this program in auto mode. OnSkipUpdate
    // then closes this window, and RunClientApp declines because repair is needed.
    if (m_bNeedRepair) {
      int answer =
          MessageBoxW(m_hWnd, L"客户端缺失文件，是否修复？", L"提示", MB_ICONQUESTION | MB_OKCANCEL | MB_TOPMOST);
      if (answer == IDOK) {
        LogInfo(kTagProc, L"客户端缺失文件，需全量升级。");
        WriteLiveUpdateFlag(m_strDir, UpdateFlag_FullUpdate);
        KillClientProc();
        RunUpdateApp(GetModulePath(), true);
        OnSkipUpdate();
        return;
      }
    }
    if (m_bNoWriteRight)
      MessageBoxW(m_hWnd,
                  L"系统权限不足！\r\n请右键启动图标，“属性”->“兼容性”，\r\n勾选“以管理员身份运行此程序”，再重新运行。"
                  L"\r\n或者重新安装客户端到非系统目录。",
                  L"提示", MB_ICONINFORMATION | MB_TOPMOST);
  }
  // A result of 1, hidden mode, repair, missing rights or an announced forced update closes the
  // window. Otherwise the skip button is shown so the user can end it.
  if (result == 1 || IsHiddenMode() || m_bNeedRepair || m_bNoWriteRight || m_bForceAnnounced) {
    OnSkipUpdate();
  } else if (!m_bSkipPressed) {
    m_btnSkip.ShowWindow(SW_SHOW);
  }
}

void CUpdateDlg::OnSkipUpdate() {
  // Only the first call acts.
  if (m_bSkipPressed) return;
  m_bSkipPressed = true;
  m_bCancel = true;  // a running download is abandoned
  if (m_remoteRefresh) m_remoteRefresh->Cancel();
  m_btnSkip.ShowWindow(SW_HIDE);
  // While the worker is busy, the timer checks every 50 ms and finishes once it is done. This way
  // the client is started and the window ended only after the run.
  if (m_bBusy) {
    SetTimer(kFinishTimer, 50);
    return;
  }
  RunClientApp();
  EndDialog(IDCANCEL);
}

void CUpdateDlg::OnTimer(UINT_PTR id) {
  // The timer cases are handled after the base class has seen the tick.
  CDialog::OnTimer(id);
  switch (id) {
    case kFinishTimer:
      if (m_bBusy) return;
      KillTimer(kFinishTimer);
      RunClientApp();
      EndDialog(IDCANCEL);
      return;
    // Once the starting client has ended, the watch stops and closes an open tip. Setting the id
    // to 0 releases WaitForClientsToEnd on the worker.
    case kClientWatchTimer:
      if (IsMainClientAlive()) return;
      KillTimer(kClientWatchTimer);
      if (m_dlgTip.m_hWnd) m_dlgTip.PostMessage(WM_CLOSE);
      m_nClientPid = 0;
      if (IsHiddenMode()) m_bCancel = true;  // a download of the silent pass is abandoned
      return;
    case kDownFinishRetryTimer:
      // One retry after 5 s. PostMsgDownFinishFlag sets the timer again if no window accepts the
      // message.
      KillTimer(kDownFinishRetryTimer);
      if (IsMainClientAlive()) PostMsgDownFinishFlag();
      return;
    default: return;
  }
}

void CUpdateDlg::RestoreWindow() {
  // Acts only while hidden, so calls after the window is shown do nothing.
  if (!IsHiddenMode()) return;
  // The window is hidden while it swaps the tool-window style for the app-window style, so it
  // comes back with a taskbar button.
  ShowWindow(SW_HIDE);
  SetWindowText(m_opFile.m_strDialogWindowName.c_str());
  ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
  MoveWindow(m_rcSaved.left, m_rcSaved.top, m_rcSaved.Width(), m_rcSaved.Height(), TRUE);
  // The saved rectangle is emptied once it has been used.
  m_rcSaved.SetRectEmpty();
  m_bHidden = false;
  ShowWindow(SW_SHOW);
  SetActiveWindow();
}

void CUpdateDlg::ShowMissingFilesDialog() {
  // On another thread, the base class passes the request to this window's thread, so the dialog
  // always runs on the window's thread.
  if (GetWindowThreadProcessId(m_hWnd, nullptr) != GetCurrentThreadId()) {
    CUpdateWork::ShowMissingFilesDialog();  // sent to this window's thread
    return;
  }
  CUrlDlg dialog(IDC_URL_LINK);
  dialog.DoModal();
}

BOOL CUpdateDlg::OnQueryEndSession() {
  if (!CDialog::OnQueryEndSession()) return FALSE;
  // The worker checks this flag at its steps, to skip reporting failures and to stop before
  // locking the clients.
  m_opFile.m_bSessionEnding = true;
  LogInfo("CUpdateDlg::OnQueryEndSession", SetStatusText(L"检测到电脑注销"));
  Sleep(50);
  // Lets the worker's pending messages through for a moment before the session goes.
  const DWORD start = GetTickCount();
  // The unsigned tick subtraction keeps the 200 ms limit correct across wrap-around.
  while (GetTickCount() - start < 200) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      Sleep(10);
    }
  }
  SetStatusText(L"电脑注销前终止所有操作");
  return TRUE;
}

void CUpdateDlg::JoinThreads() {
  // Neither thread may outlive the window and the log it writes to.
  if (m_remoteRefresh) {
    m_remoteRefresh->Cancel();
    m_remoteRefresh.reset();
  }
  if (m_worker.joinable()) {
    m_bCancel = true;
    m_worker.join();
  }
}

void CUpdateDlg::OnDestroy() {
  CDialog::OnDestroy();
  // The timers are stopped before the threads are joined, so no timer handler runs against a
  // finished run.
  KillTimer(kFinishTimer);
  KillTimer(kClientWatchTimer);
  LogInfo("CUpdateDlg::OnDestroy", L"升级程序退出");
  JoinThreads();
  // The log is disposed only after both threads have been joined, since either may still write to
  // it.
  LogFile::GetInstance()->Dispose();
  // The instance mutex is still held only if RunClientApp never got past its check.
  if (m_hInstanceMutex) {
    CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
  }
}

// Nothing is erased because OnPaint covers the whole client area itself.
BOOL CUpdateDlg::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CUpdateDlg::OnNcHitTest(CPoint point) {
  // A press anywhere that is not on a control drags the captionless window.
  LRESULT hit = CDialog::OnNcHitTest(point);
  return hit == HTCLIENT ? HTCAPTION : hit;
}

HCURSOR CUpdateDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

void CUpdateDlg::GiveControlBackground(CWnd& control, CDC& memory, bool isButton) {
  CRect rect;
  control.GetWindowRect(&rect);
  ScreenToClient(&rect);
  // A control with an empty rectangle gets no background.
  if (rect.IsRectEmpty()) return;
  CDC piece;
  piece.CreateCompatibleDC(&memory);
  auto* bitmap = new CBitmap();
  bitmap->CreateCompatibleBitmap(&memory, rect.Width(), rect.Height());
  CBitmap* old = piece.SelectObject(bitmap);
  piece.BitBlt(0, 0, rect.Width(), rect.Height(), &memory, rect.left, rect.top, SRCCOPY);
  piece.SelectObject(old);
  // Detach leaves the bitmap alive after its wrapper is deleted, and the control receives the bare
  // handle.
  HBITMAP handle = static_cast<HBITMAP>(bitmap->Detach());
  delete bitmap;
  if (isButton) static_cast<CColorBtn&>(control).SetBackgroundBitmap(handle);
  else static_cast<CLabel&>(control).SetBackgroundBitmap(handle);
  control.Invalidate(FALSE);
}

// Four rectangles are joined, for the window, the status label, the percent label and the skip
// button. An example key starts with "10,20,400,300;".
std::wstring CUpdateDlg::LayoutKey() const {
  std::wstring key;
  for (const CWnd* part : {static_cast<const CWnd*>(this), static_cast<const CWnd*>(&m_lblStatus),
                           static_cast<const CWnd*>(&m_lblPercent), static_cast<const CWnd*>(&m_btnSkip)}) {
    CRect r;
    part->GetWindowRect(&r);
    key += win32::FormatW(L"%d,%d,%d,%d;", r.left, r.top, r.Width(), r.Height());
  }
  return key;
}

// The window is drawn into a memory canvas and copied to the screen in one step.
void CUpdateDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;  // the zero-size silent window paints nothing
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* oldCanvas = memory.SelectObject(&canvas);
  // White fills the canvas first, and then the splash is drawn over it, scaled for m_nDpi.
  memory.FillSolidRect(&client, RGB(255, 255, 255));
  {
    // The painter is scoped so its drawing is done before the control pieces are cut from the
    // canvas.
    CUpdateCanvas painter(&memory, m_nDpi);
    painter.DrawBitmap(client.Width(), client.Height(), m_bmpSplash.Handle());
  }
  // The labels and the skip button draw on exactly the picture behind them. A control's
  // repaint repaints this window below it too, so the pieces are cut again only when the
  // layout has changed: repainting the controls on every paint would never stop.
  if (LayoutKey() != m_strBackgroundLayout) {
    m_strBackgroundLayout = LayoutKey();
    GiveControlBackground(m_lblStatus, memory, false);
    GiveControlBackground(m_lblPercent, memory, false);
    GiveControlBackground(m_btnSkip, memory, true);
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The canvas is deselected before it goes out of scope.
  memory.SelectObject(oldCanvas);
}
