// The exit of both shells (ExitInstance). It runs after every outcome of the start-up, also
// one that ended early, so each part tests what it needs: the activation window, the
// environment, the browser loader, the GDI+ token and the mutex handle.
#include "COrbAppApp.h"
#include "EnvKit.h"
#include "KWBrowserLoader.h"
#include "MiscKit.h"
#include "ShellLog.h"

namespace {

const wchar_t kExitBanner[] = L"--------程序退出完成--------";

// The business modules' dialogs end before the environment does (orbapp).
void ExitEnvironmentDialogs() {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) return;
  CComPtr<IDialogFactory> factory = dynamic_cast<IDialogFactory*>(env->m_pDialogFactory);
  if (factory) factory->ExitAllDialogs();
}

void EndEnvironment() {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (env) CGlobalEnv::UninitGlobalEnv();
}

}  // namespace

int COrbAppApp::ExitInstance() {
  WriteAppLine(L"COrbAppApp::ExitInstance begin");
  if (IsOrbApp()) {
    if (::IsWindow(m_recvMsgDlg.GetSafeHwnd())) {
      WriteAppLine(L"COrbAppApp::ExitInstance recvmsgDlg Destroy");
      m_recvMsgDlg.DestroyWindow();
    }
    ExitEnvironmentDialogs();
  } else {
    CTradeManager::ReleaseInstance();
  }
  EndEnvironment();
  if (m_pBrowserLoader) m_pBrowserLoader->ShutdownBrowserEngine();
  if (m_gdiplusToken) {
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
  }
  CloseInstanceMutex();
  if (IsOrbApp()) MiscKitFuncNamespace::ProcessEndRecord();
  WriteAppLine(L"COrbAppApp::ExitInstance end");
  WriteAppLine(kExitBanner);
  WritePerfLine(kExitBanner);
  return CWinApp::ExitInstance();
}
