/*
 * Builds the reinstall box's template and wires its link. OnInitDialog gives the link, bound by
 * DoDataExchange to m_linkId, the home page and WM_HYPERLINK_CLICKED. WindowProc turns that posted
 * message into OnOK, so a link click ends the box as the button does.
 */
#include "urldialog/CUrlDlg.h"

#include "WindowMessages.h"

const wchar_t kHomePageUrl[] = L"http://127.0.0.1/";

CDialogTemplate UrlDialogTemplate(UINT linkId) {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_CENTER;
  t.exStyle = WS_EX_TOPMOST;
  t.cx = 215;
  t.cy = 73;
  t.caption = L"提示";
  t.items = {
      {0xffff, L"Static", L"客户端缺失必要文件，请到", WS_VISIBLE | SS_RIGHT, 5, 21, 97, 8},
      {static_cast<int>(linkId), L"Static", L"青川网", WS_VISIBLE, 106, 21, 42, 8},
      {0xffff, L"Static", L"重新下载安装！", WS_VISIBLE, 152, 21, 57, 8},
      {IDOK, L"Button", L"确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 82, 50, 50, 16},
  };
  return t;
}

CUrlDlg::CUrlDlg(UINT linkId) : CDialog(IDD), m_linkId(linkId) {}

void CUrlDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, m_linkId, m_link);
}

BOOL CUrlDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_link.m_strURL = kHomePageUrl;
  m_link.m_nNotifyMsg = WM_HYPERLINK_CLICKED;
  return TRUE;
}

LRESULT CUrlDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HYPERLINK_CLICKED) {
    CDialog::OnOK();
    return 1;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
