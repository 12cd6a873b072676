#include "CMainFrame.h"

#include "EnvKit.h"

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

int CMainFrame::OnCreate(LPCREATESTRUCTW cs) {
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  win32::AcceptMessageFromOtherProcesses(m_hWnd, WM_CLOSE);
  return 0;
}

BOOL CMainFrame::InitEnvironment() {
  {
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    if (!env || !dynamic_cast<CConfigOperator*>(env->m_pConfigOperator)) return FALSE;
  }
  CWinApp* app = AfxGetApp();
  POSITION position = app->GetFirstDocTemplatePosition();
  CDocTemplate* docTemplate = app->GetNextDocTemplate(position);
  if (docTemplate) {
    CDocument* doc = docTemplate->CreateNewDocument();
    CFrameWnd* child = doc ? docTemplate->CreateNewFrame(doc, nullptr) : nullptr;
    if (child) docTemplate->InitialUpdateFrame(child, doc, TRUE);
  }
  UpdateBorderColor();
  return TRUE;
}

void CMainFrame::UpdateBorderColor() {}

void CMainFrame::OnUpdateFrameTitle(BOOL) { m_nIdleFlags &= ~idleTitle; }
