// The quotes client's hidden activation window: a "#32770" window titled with the configured
// object name, through which a second start of orbapp brings this one to the front
// (WM_SHELL_ACTIVATE_PREVIOUS, the one message it takes from other processes). Created at
// step 7 of the start-up, destroyed at the exit.
#pragma once

#include "platform/mfc.h"

class CRecvMsgDlg : public CDialog {
 public:
  CRecvMsgDlg();
  // Creates the hidden window from template 136 on the desktop, titled `objectName`.
  BOOL CreateHidden(const wchar_t* objectName);
  // WM_SHELL_ACTIVATE_PREVIOUS brings the application's main window forward (restored when
  // minimised); FALSE when there is no main window yet.
  BOOL PreTranslateMessage(MSG* msg) override;
};
