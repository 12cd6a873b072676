#include "CUpdateApp.h"

#include "CUpdateDlg.h"
#include "UpdaterResources.h"
#include "WindowPost.h"

CUpdateApp theApp;

BOOL CUpdateApp::InitInstance() {
  CWinApp::InitInstance();
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &m_gdiplusStartupInput, nullptr);
  RegisterUpdaterResources();
  // The engine's steps post their progress to the window through this.
  SetWindowPostFunction(&::PostMessageW);
  CUpdateDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  SetWindowPostFunction(nullptr);
  return FALSE;
}

int CUpdateApp::ExitInstance() {
  Gdiplus::GdiplusShutdown(m_gdiplusToken);
  return CWinApp::ExitInstance();
}
