// The box that sends the user to reinstall the client when its updater is missing: a text
// with a link to the web site; a click on the link opens the site and ends the box with IDOK,
// as its button does.
#pragma once

#include "CHyperLnk.h"
#include "platform/mfc.h"

// The web site the link opens.
extern const wchar_t kHomePageUrl[];

class CUrlDlg : public CDialog {
 public:
  CUrlDlg();

  CHyperLnk m_link;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
