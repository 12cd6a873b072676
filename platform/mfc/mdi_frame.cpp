/*
 * Implements MDI frames on the window layer's MDICLIENT. The main frame creates the client as its
 * first pane, and document windows are made by sending WM_MDICREATE to that client. The main frame
 * lets the client translate MDI keys first, routes commands and the active document through the
 * child that WM_MDIGETACTIVE reports, and passes unhandled messages to DefFrameProcW. A child
 * carries its creation context to OnCreate inside the MDI creation record, turns WM_MDIACTIVATE
 * into OnMDIActivate, is destroyed through the client, and updates its own title before the main
 * frame's.
 */
#include "platform/mfc/mdi_frame.h"

#include "platform/mfc/document.h"
#include "platform/mfc/string_table.h"
#include "platform/mfc/view.h"
#include "platform/mfc/win_app.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

// ---- the frame ----

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCTW cs, CCreateContext*) { return CreateClient(cs, nullptr); }

// No window menu is given, and child window ids start at AFX_IDM_FIRST_MDICHILD; the cs and menu
// arguments are ignored.
BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCTW, CMenu*) {
  CLIENTCREATESTRUCT create{nullptr, AFX_IDM_FIRST_MDICHILD};
  // The client's id makes it the frame's pane: RecalcLayout places it.
  m_hWndMDIClient = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
      m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_PANE_FIRST)), nullptr, &create);
  return m_hWndMDIClient != nullptr;
}

// *maximized is cleared first, so the caller gets FALSE when there is no client; otherwise the
// client fills it in.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  if (maximized) *maximized = FALSE;
  if (!m_hWndMDIClient) return nullptr;
  auto active =
      reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  // Only a window with a permanent wrapper of kind CMDIChildWnd counts; any other active window
  // gives nullptr.
  CWnd* wnd = CWnd::FromHandlePermanent(active);
  return wnd && wnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(wnd) : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
  if (m_hWndMDIClient && child)
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  // Only key messages, WM_KEYDOWN through WM_SYSKEYUP, are offered to TranslateMDISysAccel; a key
  // it translates is consumed and skips the frame's own handling.
  if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP && m_hWndMDIClient &&
      ::TranslateMDISysAccel(m_hWndMDIClient, msg))
    return TRUE;
  return CFrameWnd::PreTranslateMessage(msg);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  CMDIChildWnd* child = MDIGetActive();
  // The active child goes first, so its view and document handle a command before the frame does.
  if (child && child->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  CMDIChildWnd* child = MDIGetActive();
  // Without an active child, the frame's own active document is used.
  return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  // Clearing idleTitle marks the pending title update as done.
  m_nIdleFlags &= ~idleTitle;
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* doc = GetActiveDocument();
  // Passes nullptr when addToTitle is FALSE or no document is active.
  UpdateFrameTitleForDocument(addToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // DefFrameProcW needs the client handle to forward MDI messages; the handle is null until
  // CreateClient succeeds.
  return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// ---- the document windows ----

BOOL CMDIChildWnd::Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context) {
  // Without a parent, the main window must be an MDI frame, or creation fails.
  if (!parent) {
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) return FALSE;
    parent = static_cast<CMDIFrameWnd*>(main);
  }
  if (!parent->m_hWndMDIClient) return FALSE;
  CString text(title);  // `title` may be this frame's own title
  m_strTitle = text;
  // clang-format off
  CREATESTRUCTW cs{context, nullptr, nullptr, parent->m_hWndMDIClient, CW_USEDEFAULT, CW_USEDEFAULT,
                   CW_USEDEFAULT, CW_USEDEFAULT, static_cast<LONG>(style | WS_CHILD), text, className, 0};
  // clang-format on
  if (rect.left != CW_USEDEFAULT) {
    // Unless the left edge is CW_USEDEFAULT, the rectangle sets position and size: (10, 20, 410,
    // 320) gives x 10, y 20, cx 400, cy 300.
    cs.x = rect.left, cs.y = rect.top;
    cs.cx = rect.right - rect.left, cs.cy = rect.bottom - rect.top;
  }
  // PreCreateWindow may change the class, name, style or position before they are copied into the
  // MDI record.
  if (!PreCreateWindow(cs)) return FALSE;
  // Shown when the frame is activated (ActivateFrame); the context reaches OnCreate
  // through the MDI creation record.
  // clang-format off
  MDICREATESTRUCTW create{cs.lpszClass, cs.lpszName, nullptr, cs.x, cs.y, cs.cx, cs.cy,
                          static_cast<DWORD>(cs.style & ~WS_VISIBLE), reinterpret_cast<LPARAM>(context)};
  // clang-format on
  AfxHookWindowCreate(this);
  // Sent between the hook and the unhook, so this object is attached to the new window before its
  // creation messages, OnCreate included, arrive.
  auto hwnd = reinterpret_cast<HWND>(
      ::SendMessageW(parent->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  AfxUnhookWindowCreate();
  m_created = hwnd != nullptr;
  return hwnd != nullptr;
}

BOOL CMDIChildWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = idResource;
  CString strings;
  // Only the text before the first newline becomes the title: "Doc\nDocument" gives "Doc".
  AfxLoadStringResource(idResource, strings);
  int end = strings.Find(L'\n');
  CString title = end < 0 ? strings : strings.Left(end);
  // A parent that is not an MDI frame is dropped, so Create falls back to the main window.
  CMDIFrameWnd* frame =
      parent && parent->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(parent) : nullptr;
  if (!Create(nullptr, title, style, rectDefault, frame, context)) return FALSE;
  // A missing icon is not an error.
  if (HICON icon = LoadIconResource(idResource)) SetIcon(icon, TRUE);
  return TRUE;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  // Forced before the base class sees the style, because an MDI document window is always a child
  // of the client.
  cs.style |= WS_CHILD;
  return CFrameWnd::PreCreateWindow(cs);
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCTW cs) {
  // For an MDI child, lpCreateParams points to the MDICREATESTRUCTW, whose lParam holds the
  // CCreateContext that Create stored.
  auto* create = cs ? static_cast<MDICREATESTRUCTW*>(cs->lpCreateParams) : nullptr;
  return OnCreateHelper(cs, create ? reinterpret_cast<CCreateContext*>(create->lParam) : nullptr);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND client = ::GetParent(m_hWnd);
  // A window with no parent is destroyed directly; otherwise WM_MDIDESTROY has the client destroy
  // it.
  if (!client) return CFrameWnd::DestroyWindow();
  ::SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
  return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  HWND client = ::GetParent(m_hWnd);
  // Walks from the child to the MDI client to the frame; nullptr if the frame has no permanent
  // wrapper or is not an MDI frame.
  CWnd* frame = client ? CWnd::FromHandlePermanent(::GetParent(client)) : nullptr;
  return frame && frame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(frame) : nullptr;
}

void CMDIChildWnd::MDIActivate() {
  if (HWND client = ::GetParent(m_hWnd)) ::SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
  // -1 picks the default: maximised if the style asks for it, otherwise a plain show.
  if (cmdShow == -1) cmdShow = (GetStyle() & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW;
  ShowWindow(cmdShow);
  // Activated only after showing, because Create made the window hidden.
  MDIActivate();
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd*, CWnd*) {
  CView* view = GetActiveView();
  // Only activation reaches the view; deactivation only schedules the frame title update.
  if (activate && view) view->OnActivateView(TRUE, view, view);
  // The main frame's title follows the active document.
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->DelayUpdateFrameTitle();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  m_nIdleFlags &= ~idleTitle;
  CDocument* doc = GetActiveDocument();
  // The title is rewritten only when it differs from the document's title.
  if ((GetStyle() & FWS_ADDTOTITLE) && addToTitle && doc) {
    CString current;
    GetWindowText(current);
    if (current != doc->GetTitle()) SetWindowText(doc->GetTitle());
  }
  // The main frame follows, reading the active child's document for its own title.
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(addToTitle);
}

BOOL CMDIChildWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_MDIACTIVATE) {
    // wParam is the window losing activation and lParam the one gaining it, so this child is being
    // activated exactly when lParam is its own handle.
    auto deactivated = reinterpret_cast<HWND>(wParam), activated = reinterpret_cast<HWND>(lParam);
    OnMDIActivate(activated == m_hWnd, CWnd::FromHandle(activated), CWnd::FromHandle(deactivated));
    *result = 0;
    // Handled here without calling the base class.
    return TRUE;
  }
  return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}
