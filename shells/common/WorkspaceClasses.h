// The workspace the main frame shows: one document in one child frame with one view, on
// FrameKit's bases, joined by the document template of resource 129. The child frame fills
// the MDI client (maximised, without edge or border); the view never erases its background
// (the workspace host covers it) and sends the print commands to the framework's handlers.
#pragma once

#include "FrameKit.h"

class CChildFrame : public CWorkspaceFrame {
  DECLARE_DYNCREATE(CChildFrame)

 public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
};

class COrbAppDoc : public CWorkspaceDoc {
  DECLARE_DYNCREATE(COrbAppDoc)

 public:
  BOOL OnNewDocument() override;
};

class COrbAppView : public CViewManager {
  DECLARE_DYNCREATE(COrbAppView)

 public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  int OnCreate(LPCREATESTRUCTW cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
};
