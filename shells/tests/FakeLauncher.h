// The launcher's window for the start-up progress tests: a "#32770" popup with the title the
// shell looks for, counting the WM_CLOSE it is sent and staying.
#pragma once

#include <string>

#include "platform/mfc.h"

class CFakeLauncher : public CDialog {
 public:
  CFakeLauncher(const std::wstring& title, UINT templateId) : CDialog(templateId) {
    CDialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 40;
    AfxRegisterDialogTemplate(templateId, t);
    Create(templateId);
    SetWindowText(title.c_str());
  }
  ~CFakeLauncher() override { DestroyWindow(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++m_closes;
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
  int m_closes = 0;
};
