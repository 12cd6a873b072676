/*
 * Gives the workspace's frame, document and view their window styles and command routing; the
 * IMPLEMENT_DYNCREATE lines let the document template create all three by class at run time.
 */
#include "WorkspaceClasses.h"

#include "platform/mfc/command_ids.h"

IMPLEMENT_DYNCREATE(CChildFrame, CWorkspaceFrame)
IMPLEMENT_DYNCREATE(COrbAppDoc, CWorkspaceDoc)
IMPLEMENT_DYNCREATE(COrbAppView, CViewManager)

BOOL CChildFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  // The styles are changed only after the base has accepted and prepared them, so the changes
  // below override the base's own choices.
  if (!CWorkspaceFrame::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  cs.style |= WS_MAXIMIZE;
  return TRUE;
}

BOOL COrbAppDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

// The border goes before the view's own preparation could turn it into a sunken edge.
BOOL COrbAppView::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style &= ~WS_BORDER;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return CView::PreCreateWindow(cs);
}

// Every base result other than -1 becomes 0, the value MFC reads as a successful creation.
int COrbAppView::OnCreate(LPCREATESTRUCTW cs) { return CViewManager::OnCreate(cs) == -1 ? -1 : 0; }

// The workspace host covers the whole view, so the next paint draws everything.
BOOL COrbAppView::OnEraseBkgnd(CDC*) {
  Invalidate(FALSE);
  return TRUE;
}

BOOL COrbAppView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // Print and direct print both go to OnFilePrint before the view manager's routing sees them.
  if (code == CN_COMMAND && (id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT)) {
    OnFilePrint();
    return TRUE;
  }
  if (code == CN_COMMAND && id == ID_FILE_PRINT_PREVIEW) {
    OnFilePrintPreview();
    return TRUE;
  }
  return CViewManager::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL COrbAppView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void COrbAppView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void COrbAppView::OnEndPrinting(CDC*, CPrintInfo*) {}
