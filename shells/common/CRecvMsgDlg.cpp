/*
 * Creates the hidden titled window that a second start finds and posts to, and turns that
 * process's activation message into bringing this application's main window to the front.
 */
#include "CRecvMsgDlg.h"

#include "WindowMessages.h"
#include "resource.h"

CRecvMsgDlg::CRecvMsgDlg() : CDialog(IDD_RECVMSG_DIALOG) {}

BOOL CRecvMsgDlg::CreateHidden(const wchar_t* objectName) {
  if (!Create(IDD_RECVMSG_DIALOG, CWnd::FromHandle(::GetDesktopWindow()))) return FALSE;
  ShowWindow(SW_HIDE);
  SetWindowText(objectName);
  // The second instance is another process.
  ChangeWindowMessageFilterEx(m_hWnd, WM_SHELL_ACTIVATE_PREVIOUS, MSGFLT_ALLOW, nullptr);
  return TRUE;
}

BOOL CRecvMsgDlg::PreTranslateMessage(MSG* msg) {
  // Every other message keeps the dialog's usual handling; only the activation message is consumed
  // here.
  if (msg->message != WM_SHELL_ACTIVATE_PREVIOUS) return CDialog::PreTranslateMessage(msg);
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  if (!main || !::IsWindow(main->m_hWnd)) return FALSE;
  ::SwitchToThisWindow(main->m_hWnd, TRUE);
  return TRUE;
}
