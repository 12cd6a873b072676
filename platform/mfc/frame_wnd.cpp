/*
 * Frame windows are made, laid out, titled and closed here. LoadFrame reads the title from the
 * string resource and creates the window, and creation runs OnCreate, which builds the client view
 * from the create context, lays it out and schedules a title update. Title and layout requests
 * collect in m_nIdleFlags and are carried out when WM_IDLEUPDATECMDUI arrives. Commands go to the
 * active view, then the frame, then the application. Closing a frame decides whether one document,
 * every document or only the window goes.
 */
#include "platform/mfc/frame_wnd.h"

#include "platform/mfc/document.h"
#include "platform/mfc/string_table.h"
#include "platform/mfc/view.h"
#include "platform/mfc/win_app.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

LPCWSTR AfxFrameOrViewClass() {
  // The static's initializer registers the class once per process; a failed registration is not
  // retried, and the name is returned anyway.
  static const bool s_registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.lpszClassName = L"AfxFrameOrView";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    return ::RegisterClassExW(&wc) != 0;
  }();
  (void)s_registered;
  return L"AfxFrameOrView";
}

BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = idResource;
  CString strings;
  AfxLoadStringResource(idResource, strings);
  int end = strings.Find(L'\n');
  // A resource "Sample\nSample\n..." gives the title "Sample"; a string without a newline is used
  // whole.
  m_strTitle = end < 0 ? strings : strings.Left(end);
  if (!Create(nullptr, m_strTitle, style, rectDefault, parent, nullptr, 0, context)) return FALSE;
  if (HICON icon = LoadIconResource(idResource)) SetIcon(icon, TRUE);
  return TRUE;
}

BOOL CFrameWnd::Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCWSTR,
                       DWORD exStyle, CCreateContext* context) {
  CString text(title);  // `title` may be this frame's own title
  m_strTitle = text;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  // A left of CW_USEDEFAULT, as in rectDefault, lets Windows choose position and size; otherwise
  // (10,20,310,220) gives a 300 by 200 window at (10,20).
  if (rect.left != CW_USEDEFAULT) {
    x = rect.left, y = rect.top;
    cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  }
  return CreateEx(exStyle, className, text, style, x, y, cx, cy, parent ? parent->GetSafeHwnd() : nullptr, nullptr,
                  context);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxFrameOrViewClass();
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCTW cs) {
  return OnCreateHelper(cs, cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr);
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCTW cs, CCreateContext* context) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  DelayUpdateFrameTitle();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTW, CCreateContext* context) {
  // Without a view class the frame gets an empty client area; a view that cannot be made fails the
  // whole creation with -1.
  if (context && context->m_pNewViewClass && !CreateView(context, AFX_IDW_PANE_FIRST)) return FALSE;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* object = context && context->m_pNewViewClass ? context->m_pNewViewClass->CreateObject() : nullptr;
  if (!object) return nullptr;
  // A run-time class that is not a window is freed at once instead of being used as one.
  if (!object->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete object;
    return nullptr;
  }
  auto* view = static_cast<CWnd*>(object);
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, id, context)) {
    delete view;  // a view whose creation failed never deletes itself
    return nullptr;
  }
  return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  m_pViewActive = view;
  if (notify) {
    if (old) old->OnActivateView(FALSE, view, old);
    if (view) view->OnActivateView(TRUE, view, old);
  }
  DelayUpdateFrameTitle();
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

// One layout at a time: moving the client window from here may ask for another.
void CFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout) return;
  m_bInRecalcLayout = TRUE;
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = FALSE;
  // This layout has just run, so clearing idleLayout and idleNotify drops any pending layout
  // request.
  m_nIdleFlags &= ~(idleLayout | idleNotify);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  // -1 restores a minimized frame and otherwise just shows it.
  if (cmdShow == -1) cmdShow = IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW;
  ShowWindow(cmdShow);
  BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
  CView* view = GetActiveView();
  if (!view) {
    // A frame with no active view yet takes its first pane as the active view without activation
    // notices; those come only when the frame is shown.
    CWnd* pane = GetDescendantWindow(AFX_IDW_PANE_FIRST);
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
      view = static_cast<CView*>(pane);
      SetActiveView(view, FALSE);
    }
  }
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (makeVisible) {
    ActivateFrame(-1);
    if (view) view->OnActivateView(TRUE, view, view);
  }
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  m_nIdleFlags &= ~idleTitle;
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* doc = GetActiveDocument();
  // Without an active document, or when addToTitle is FALSE, the frame's own title is shown alone.
  UpdateFrameTitleForDocument(addToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCWSTR docName) {
  CString text = m_strTitle;
  if (docName && *docName) {
    // A frame with no title of its own shows just the document's; title "App" and document "Doc1"
    // give "App - Doc1", or "Doc1 - App" with FWS_PREFIXTITLE.
    if (m_strTitle.IsEmpty()) text = docName;
    else if (GetStyle() & FWS_PREFIXTITLE) text = CString(docName) + L" - " + m_strTitle;
    else text = m_strTitle + L" - " + docName;
  }
  CString current;
  GetWindowText(current);
  // Comparing first avoids setting the same text again.
  if (current != text) SetWindowText(text);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  UINT flags = m_nIdleFlags;
  // The flags are taken and cleared first, so a title request raised while the layout runs stays
  // set for the next idle pass.
  m_nIdleFlags = 0;
  if (flags & idleTitle) OnUpdateFrameTitle(TRUE);
  if (flags & idleLayout) RecalcLayout((flags & idleNotify) != 0);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  CView* view = GetActiveView();
  if (view && view->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_IDLEUPDATECMDUI) {
    OnIdleUpdateCmdUI();
    *result = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    if (!app->SaveAllModified()) return;
    app->CloseAllDocuments(FALSE);
    // Closing the documents may have ended this very frame (it then is no main window).
    if (app->m_pMainWnd != this) return;
  } else if (doc && doc->m_bAutoDelete) {
    // The frame is the last one only when every view of the document sits in this frame.
    bool lastFrame = true;
    for (POSITION position = doc->GetFirstViewPosition(); position;)
      lastFrame = lastFrame && doc->GetNextView(position)->GetParentFrame() == this;
    if (lastFrame) {
      doc->PreCloseFrame(this);
      doc->OnCloseDocument();  // destroys this frame
      return;
    }
  }
  DestroyWindow();
}

void CFrameWnd::OnSetFocus(CWnd* old) {
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(old);
}

// A frame ends with its window, unless its creation failed (then its maker deletes it).
void CFrameWnd::PostNcDestroy() {
  if (m_created) delete this;
}
