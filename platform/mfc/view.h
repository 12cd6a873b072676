// CView: a child window of a frame that shows a document. A view joins its document when
// it is created with a creation context, ends with its window (deleting itself), takes its
// first look at the document in OnInitialUpdate and paints through OnDraw. Printing asks
// the view to prepare (OnPreparePrinting, DoPreparePrinting); there is no printer here, so
// DoPreparePrinting answers as a cancelled print dialog and nothing is printed.
#pragma once

#include "platform/mfc/wnd.h"

class CDocument;

class CPrintInfo {
 public:
  BOOL m_bPreview = FALSE;
  BOOL m_bDirect = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactivateView);

  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
  BOOL DoPreparePrinting(CPrintInfo* info);
  // The standard print commands (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW):
  // each stops where the view's preparation answers FALSE.
  void OnFilePrint();
  void OnFilePrintPreview();

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnPaint() override;
  void PostNcDestroy() override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};
