// The box that sends the user to reinstall the client when files are missing, shown by the
// shells when their updater is missing and by the updater when it cannot repair: a text with a
// link to the web site; a click on the link opens the site and ends the box with IDOK, as its
// button does. It opens centred on the screen.
//
//   AfxRegisterDialogTemplate(CUrlDlg::IDD, UrlDialogTemplate(IDC_URL_LINK));  // the program's resources
//   CUrlDlg dialog(IDC_URL_LINK);
//   dialog.DoModal();
#pragma once

#include "platform/mfc.h"
#include "urldialog/CHyperLnk.h"

// The web site the link opens.
extern const wchar_t kHomePageUrl[];

// The box's dialog template (caption "提示", topmost) with its link on control `linkId`: the
// shells number it 1001, the updater 1004.
CDialogTemplate UrlDialogTemplate(UINT linkId);

class CUrlDlg : public CDialog {
 public:
  enum { IDD = 133 };

  explicit CUrlDlg(UINT linkId = 1001);

  CHyperLnk m_link;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  UINT m_linkId;
};
