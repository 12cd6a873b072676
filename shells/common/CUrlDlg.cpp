/*
 * Sets the link's address and click message when the dialog starts, then ends the dialog with IDOK
 * when that click message arrives.
 */
#include "CUrlDlg.h"

#include "WindowMessages.h"
#include "resource.h"

const wchar_t kHomePageUrl[] = L"http://127.0.0.1/";

CUrlDlg::CUrlDlg() : CDialog(IDD_URL_DIALOG) {}

void CUrlDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_URL_LINK, m_link);
}

BOOL CUrlDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_link.m_strURL = kHomePageUrl;
  // The link reports a click with this message, which WindowProc below turns into OnOK.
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
