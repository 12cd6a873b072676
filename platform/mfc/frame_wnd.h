// CFrameWnd: a window that holds a view (or, in an MDI frame, the MDI client) in its client
// area and routes commands to its active view first. LoadFrame takes the frame's title and
// icon from the program's string table and icon resources under the frame's resource id;
// frames have no menus or accelerators here. RecalcLayout places the client window
// (RepositionBars) and runs once at a time; the title follows the active document when the
// program is idle. A frame made by Create deletes itself when its window ends; a frame whose
// creation failed is left to its maker to delete.
#pragma once

#include "platform/mfc/command_ids.h"
#include "platform/mfc/create_context.h"
#include "platform/mfc/wnd.h"

class CDocument;
class CView;

// Frame styles (in the window style's class part): the title shows the active document's,
// after the frame's own (or before it, with FWS_PREFIXTITLE).
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

// The window class of frames and views (registered on first use).
LPCWSTR AfxFrameOrViewClass();

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  static const CRect rectDefault;

  virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  // `menuName` is accepted and ignored: no menus here.
  virtual BOOL Create(LPCWSTR className, LPCWSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCWSTR menuName = nullptr,
                      DWORD exStyle = 0, CCreateContext* context = nullptr);

  virtual CView* GetActiveView() const { return m_pViewActive; }
  virtual void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // A new view of the context's class in the frame, with the given child id.
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

  virtual void RecalcLayout(BOOL notify = TRUE);
  virtual void ActivateFrame(int cmdShow = -1);
  // The views take their first look at the document (WM_INITIALUPDATE), the frame is shown
  // and activated when asked, and the title follows the document.
  virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void UpdateFrameTitleForDocument(LPCWSTR docName);
  // Done when the program is next idle (OnIdleUpdateCmdUI).
  void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }
  virtual void OnIdleUpdateCmdUI();

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  // Closing the main frame closes every document first; closing the last frame of a
  // document closes the document.
  void OnClose() override;
  void OnSetFocus(CWnd* old) override;
  void PostNcDestroy() override;
  virtual BOOL OnCreateClient(LPCREATESTRUCTW cs, CCreateContext* context);

 protected:
  int OnCreateHelper(LPCREATESTRUCTW cs, CCreateContext* context);

  enum { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
  UINT m_nIdleFlags = 0;
  BOOL m_bInRecalcLayout = FALSE;
  CRect m_rectBorder;
  CView* m_pViewActive = nullptr;
  CString m_strTitle;
  UINT m_nIDHelp = 0;
};
