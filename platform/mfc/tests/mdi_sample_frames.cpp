/*
 * Implements the MDI sample's classes: every constructor and destructor bumps a counter in
 * g_mdiSample, and each OnCmdMsg override claims only its own CN_COMMAND id, records its target's
 * name in handled and passes everything else to its base. The main frame draws its own 3/1/3/3
 * non-client border in place of a caption, the child frame is created maximised and borderless,
 * and the view fills its client area with kViewColour. AppCommand stands in for the application's
 * command map.
 */
#include "mdi_sample_frames.h"

namespace mdisample {

// The one record all four classes write into; nothing here resets it, so counts build up over
// every object made in the process.
CRecord g_mdiSample;

void RegisterResources() {
  AfxRegisterStringResource(kMainFrameResource, L"MDI 示例");
  // A document template string is newline-separated: the empty first field leaves the window title
  // to the frame, and the next two fields are Sample.
  AfxRegisterStringResource(kDocResource, L"\nSample\nSample");
}

// ---- main frame ----

IMPLEMENT_DYNCREATE(CSampleMainFrame, CMDIFrameWnd)

CSampleMainFrame::CSampleMainFrame() { ++g_mdiSample.frames; }
CSampleMainFrame::~CSampleMainFrame() { ++g_mdiSample.framesDeleted; }

BOOL CSampleMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Replaces whatever position and size the base chose: the frame starts at (20,10), 640 by 480.
  cs.x = 20, cs.y = 10, cs.cx = 640, cs.cy = 480;
  return TRUE;
}

int CSampleMainFrame::OnCreate(LPCREATESTRUCTW cs) {
  // Answering -1 before the base runs makes LoadFrame fail.
  if (g_mdiSample.failMainCreate) return -1;
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  // Frameless, without a menu; another process may ask it to close.
  ModifyStyle(WS_CAPTION, WS_THICKFRAME, SWP_FRAMECHANGED);
  if (CMenu* menu = GetMenu()) menu->DestroyMenu();
  SetMenu(nullptr);
  ChangeWindowMessageFilterEx(m_hWnd, WM_CLOSE, MSGFLT_ALLOW, nullptr);
  return 0;
}

// The MDI client is made with no window menu, and the creation context is ignored.
BOOL CSampleMainFrame::OnCreateClient(LPCREATESTRUCTW cs, CCreateContext*) { return CreateClient(cs, nullptr); }

void CSampleMainFrame::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  RECT& r = params->rgrc[0];
  // The base is not called, so the non-client area is only this inset: a 640 by 480 window gets a
  // 634 by 476 client area.
  r.left += 3, r.top += 1, r.right -= 3, r.bottom -= 3;
}

// The border: the whole window less the client area, filled on the window's own context.
void CSampleMainFrame::OnNcPaint() {
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  // Both rectangles are moved into window coordinates: with the window at (20,10) and the client
  // origin at screen (23,11), the client starts at (3,1).
  client.OffsetRect(-window.left, -window.top);
  window.OffsetRect(-window.left, -window.top);
  CRgn frame, inner;
  frame.CreateRectRgn(window.left, window.top, window.right, window.bottom);
  inner.CreateRectRgn(client.left, client.top, client.right, client.bottom);
  frame.CombineRgn(&frame, &inner, RGN_DIFF);
  // The window DC covers the non-client area and has its origin at the window's top-left, which is
  // why the offsets above are needed.
  HDC hdc = ::GetWindowDC(m_hWnd);
  CDC* dc = CDC::FromHandle(hdc);
  dc->SelectClipRgn(&frame);
  dc->FillSolidRect(&window, kBorderColour);
  ::ReleaseDC(m_hWnd, hdc);
}

void CSampleMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  // Set before the base handler runs on the same structure.
  info->ptMinTrackSize = POINT{kMinWidth, kMinHeight};
  CMDIFrameWnd::OnGetMinMaxInfo(info);
}

void CSampleMainFrame::OnUpdateFrameTitle(BOOL addToTitle) {
  // Counts title refreshes, such as the one that follows doc->SetTitle at idle time.
  ++g_mdiSample.titleUpdates;
  CMDIFrameWnd::OnUpdateFrameTitle(addToTitle);
}

BOOL CSampleMainFrame::PreTranslateMessage(MSG* msg) {
  // The range WM_KEYDOWN..WM_SYSKEYUP takes key, character and system-key messages; each is copied
  // by value.
  if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP) g_mdiSample.mainPreTranslated.push_back(*msg);
  return CMDIFrameWnd::PreTranslateMessage(msg);
}

BOOL CSampleMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (code == CN_COMMAND && id == kMainCommand) {
    g_mdiSample.handled.push_back(L"main frame");
    return TRUE;
  }
  return CMDIFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- document window ----

IMPLEMENT_DYNCREATE(CSampleChildFrame, CMDIChildWnd)

CSampleChildFrame::CSampleChildFrame() { ++g_mdiSample.children; }
CSampleChildFrame::~CSampleChildFrame() { ++g_mdiSample.childrenDeleted; }

// The one document window fills the MDI client: maximised, without edge or border.
BOOL CSampleChildFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  // Starts maximised, so the one document window fills the MDI client.
  cs.style |= WS_MAXIMIZE;
  return TRUE;
}

BOOL CSampleChildFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (code == CN_COMMAND && id == kChildCommand) {
    g_mdiSample.handled.push_back(L"child frame");
    return TRUE;
  }
  return CMDIChildWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- document ----

IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)

CSampleDoc::CSampleDoc() { ++g_mdiSample.docs; }
CSampleDoc::~CSampleDoc() { ++g_mdiSample.docsDeleted; }

BOOL CSampleDoc::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (code == CN_COMMAND && id == kDocCommand) {
    g_mdiSample.handled.push_back(L"document");
    return TRUE;
  }
  return CDocument::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- view ----

IMPLEMENT_DYNCREATE(CSampleView, CView)

CSampleView::CSampleView() { ++g_mdiSample.views; }
CSampleView::~CSampleView() { ++g_mdiSample.viewsDeleted; }

BOOL CSampleView::PreCreateWindow(CREATESTRUCTW& cs) {
  // Cleared before the base runs, so CView::PreCreateWindow has no WS_BORDER to turn into a sunken
  // edge.
  cs.style &= ~WS_BORDER;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return CView::PreCreateWindow(cs);
}

// No erase is needed because OnDraw fills the whole client area.
BOOL CSampleView::OnEraseBkgnd(CDC*) { return TRUE; }

void CSampleView::OnDraw(CDC* dc) {
  CRect rc;
  GetClientRect(&rc);
  dc->FillSolidRect(&rc, kViewColour);
}

void CSampleView::OnInitialUpdate() {
  ++g_mdiSample.initialUpdates;
  CView::OnInitialUpdate();
}

BOOL CSampleView::OnPreparePrinting(CPrintInfo* info) {
  // OnFilePrintPreview sets m_bPreview, so previews count there; DoPreparePrinting answers FALSE,
  // so OnBeginPrinting is not reached from these commands.
  ++(info->m_bPreview ? g_mdiSample.previews : g_mdiSample.preparedPrints);
  return DoPreparePrinting(info);
}

void CSampleView::OnBeginPrinting(CDC*, CPrintInfo*) { ++g_mdiSample.begunPrints; }

// The print commands go to the framework's handlers, as a view's command map sends them.
BOOL CSampleView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (code == CN_COMMAND && (id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT)) {
    g_mdiSample.handled.push_back(L"view");
    OnFilePrint();
    return TRUE;
  }
  if (code == CN_COMMAND && id == ID_FILE_PRINT_PREVIEW) {
    g_mdiSample.handled.push_back(L"view");
    OnFilePrintPreview();
    return TRUE;
  }
  return CView::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL AppCommand(CWinApp* app, UINT id, int code) {
  // Any other notification code, or an unknown id, answers FALSE so the caller falls back to
  // CWinApp::OnCmdMsg.
  if (code != CN_COMMAND) return FALSE;
  if (id == kAppCommand) {
    g_mdiSample.handled.push_back(L"application");
    return TRUE;
  }
  if (id == ID_FILE_NEW) {
    g_mdiSample.handled.push_back(L"application");
    // Goes through the framework's OnFileNew, which makes a new document from the template.
    app->OnFileNew();
    return TRUE;
  }
  return FALSE;
}

}  // namespace mdisample
