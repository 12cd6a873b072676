// The box that sends the user to reinstall the client when files are missing.
#pragma once

#include "platform/mfc.h"

class CUrlDlg : public CDialog {
 public:
  CUrlDlg();
};
