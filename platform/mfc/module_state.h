// Module states: code called from another module (a library's export, a window of the
// program) names the state it runs under with AFX_MANAGE_STATE. The platform layers are one
// per process, so every module shares the program's application and resources: the guard
// only keeps which state is current, and hands the previous one back at the end of the scope.
#pragma once

#include "platform/win32/types.h"

class CWinApp;

// One per process: what a module would keep of its own is the program's here.
struct AFX_MODULE_STATE {
  // The program's application object (AfxGetApp), set by its constructor.
  CWinApp* m_pCurrentWinApp = nullptr;
};

AFX_MODULE_STATE* AfxGetAppModuleState();
AFX_MODULE_STATE* AfxGetStaticModuleState();
AFX_MODULE_STATE* AfxGetModuleState();

class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 afxManageState_(state)
