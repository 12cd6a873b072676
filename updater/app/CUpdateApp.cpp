/*
 * Starts GDI+, runs the update dialog modally and returns FALSE so the framework skips the message
 * loop and exits; ExitInstance then shuts GDI+ down.
 */
#include "CUpdateApp.h"

#include "CUpdateDlg.h"
#include "UpdaterResources.h"

CUpdateApp theApp;

BOOL CUpdateApp::InitInstance() {
  CWinApp::InitInstance();
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &m_gdiplusStartupInput, nullptr);
  RegisterUpdaterResources();
  CUpdateDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}

int CUpdateApp::ExitInstance() {
  Gdiplus::GdiplusShutdown(m_gdiplusToken);
  return CWinApp::ExitInstance();
}
