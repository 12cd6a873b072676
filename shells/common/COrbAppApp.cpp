/*
 * The application object both shells share. It keeps the kind it was built with, handles four
 * standard commands itself and runs the ready dialog through m_hReadyDlg. It also owns
 * g_hInstanceMutex and the descriptor kept beside it for the crash path; CloseInstanceMutex clears
 * both, each with an atomic store or exchange.
 */
#include "COrbAppApp.h"

#include <atomic>

#include "CAboutDlg.h"
#include "CReadyDlg.h"
#include "MiscKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "ShellResources.h"
#include "resource.h"

HANDLE g_hInstanceMutex = nullptr;

namespace {

// The descriptor behind g_hInstanceMutex, for the crash path; -1 once the handle goes.
std::atomic<int> s_instanceMutexHold{-1};

}  // namespace

// Takes the descriptor of whatever handle g_hInstanceMutex holds at the moment of the call.
void PrepareInstanceMutexForCrash() { s_instanceMutexHold.store(win32::NamedMutexDescriptor(g_hInstanceMutex)); }

// The exchange leaves -1 behind, so a second call passes -1 on instead of dropping the same hold
// twice.
void DropInstanceMutexHold() { win32::DropNamedMutexHold(s_instanceMutexHold.exchange(-1)); }

void CloseInstanceMutex() {
  // Forgotten first: the crash path never touches a descriptor the close may free.
  s_instanceMutexHold.store(-1);
  // The exchange leaves null behind, so a second close finds nothing to close.
  HANDLE mutex = __atomic_exchange_n(&g_hInstanceMutex, nullptr, __ATOMIC_SEQ_CST);
  if (mutex) CloseHandle(mutex);
}

COrbAppApp::COrbAppApp(SHELL_KIND kind) : m_kind(kind) {}

COrbAppApp::~COrbAppApp() { WriteAppLine(L"~COrbAppApp"); }

LRESULT COrbAppApp::ProcessWndProcException(CException* e, const MSG* msg) {
  return CWinApp::ProcessWndProcException(e, msg);
}

BOOL COrbAppApp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // Only CN_COMMAND notifications for these four IDs are handled here. Every other code or ID,
  // including update-UI queries, goes to CWinApp.
  if (code == CN_COMMAND) {
    switch (id) {
      case ID_APP_ABOUT: OnAppAbout(); return TRUE;
      case ID_FILE_NEW: OnFileNew(); return TRUE;
      case ID_FILE_OPEN: OnFileOpen(); return TRUE;
      case ID_FILE_PRINT_SETUP: OnFilePrintSetup(); return TRUE;
      default: break;
    }
  }
  return CWinApp::OnCmdMsg(id, code, extra, handlerInfo);
}

void COrbAppApp::OnAppAbout() {
  // The kind's resources are registered before the dialog loads its template.
  RegisterShellResources(m_kind);
  CAboutDlg about;
  about.DoModal();
}

int COrbAppApp::RunQtApp(void* app) { return QBridgeInterface::runQtApp(app); }

BOOL COrbAppApp::ShowReadyDlg() {
  RegisterShellResources(m_kind);
  // The dialog ends itself with its window, which clears m_hReadyDlg.
  auto* splash = new CReadyDlg(&m_hReadyDlg, LoadIcon(IDR_MAINFRAME), GetModuleDir(), 96);
  // On failure the object is freed here; on success, the window owns its lifetime.
  if (splash->CreateAndShow()) return TRUE;
  delete splash;
  return FALSE;
}

void COrbAppApp::PumpReadyDlg() {
  if (m_hReadyDlg) CReadyDlg::Pump(m_hReadyDlg);
}

void COrbAppApp::EndReadyDlg() {
  // Posted, so the dialog closes at the next message pump, and m_hReadyDlg is cleared by the
  // dialog only then.
  if (m_hReadyDlg) ::PostMessageW(m_hReadyDlg, WM_CLOSE, 0, 0);
}
