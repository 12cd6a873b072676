// The program's about box (template 100), shown modally by the ID_APP_ABOUT command.
#pragma once

#include "platform/mfc.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
};
