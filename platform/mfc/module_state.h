// Module states: code called from another module (a library's export, a window of the
// program) names the state it runs under with AFX_MANAGE_STATE. The platform layers are one
// per process, so every module shares the program's application and resources: the guard
// only keeps which state is current, and hands the previous one back at the end of the scope.
#pragma once

#include "platform/mfc/cmd_target.h"
#include "platform/win32/types.h"

class CWinApp;

// One per process: what a module would keep of its own is the program's here.
struct AFX_MODULE_STATE {
  // The program's application object (AfxGetApp), set by its constructor.
  CWinApp* m_pCurrentWinApp = nullptr;
};

AFX_MODULE_STATE* AfxGetAppModuleState();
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

// An MFC extension library's record of itself, filled at its attach by AfxInitExtensionModule
// and cleared at its detach by AfxTermExtensionModule. Resources and run-time classes are the
// program's here (one module state), so the record keeps only the module.
struct AFX_EXTENSION_MODULE {
  BOOL bInitialized = FALSE;
  HMODULE hModule = nullptr;
  HMODULE hResource = nullptr;
};

// FALSE for a null module; otherwise the record names it and TRUE.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Deletes the CDynLinkLibrary objects made for the record's module and clears the record.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// The entry of an extension library in the process's chain of libraries, made with new at
// the library's attach and deleted by AfxTermExtensionModule.
class CDynLinkLibrary : public CCmdTarget {
 public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
  ~CDynLinkLibrary() override;
  CDynLinkLibrary(const CDynLinkLibrary&) = delete;
  CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

  HMODULE m_hModule;
  HMODULE m_hResource;
  BOOL m_bSystem;
};
