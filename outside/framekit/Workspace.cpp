// The workspace's child frame, document and view, and the host window the view publishes to
// the environment.
#include <algorithm>

#include "EnvKit.h"
#include "FrameKit.h"
#include "LogKit.h"
#include "WindowMessages.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/QLinkCoreBinding.h"

// DYNCREATE lets a document template create these classes from RUNTIME_CLASS, which is how
// WorkspaceTest's derived shell classes are built.
IMPLEMENT_DYNCREATE(CWorkspaceFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CWorkspaceDoc, CDocument)
IMPLEMENT_DYNCREATE(CViewManager, CView)

namespace {

// The element container is created with this child id, and the host's OnSize finds it again
// through GetDescendantWindow by the same id.
const UINT kContainerId = 0xE901;

// The workspace host: fills the view and keeps the element container filling itself.
class CWorkspaceHostWnd : public CWnd {
 public:
  explicit CWorkspaceHostWnd(CViewManager* view) : m_pView(view) {}
  CViewManager* View() const { return m_pView; }
  // A view resize runs view, then host, then container: CViewManager::OnSize moves the host, and
  // this handler moves the container. A 640x480 view leaves both children with a 640x480 client
  // area.
  void OnSize(UINT type, int cx, int cy) override {
    CWnd::OnSize(type, cx, cy);
    if (CWnd* container = GetDescendantWindow(kContainerId)) container->MoveWindow(0, 0, cx, cy, TRUE);
  }
  // A nonzero return reports the background as erased, so nothing is painted under the container.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }  // the container covers it
  // The host deletes itself once its window is gone, so after CreateEx succeeds only DestroyWindow
  // may end it.
  void PostNcDestroy() override { delete this; }

 private:
  // This is the view that created the host, read back by FromWorkspaceHost through View().
  CViewManager* m_pView;
};

}  // namespace

BOOL CWorkspaceFrame::PreCreateWindow(CREATESTRUCTW& cs) { return CMDIChildWnd::PreCreateWindow(cs); }

BOOL CWorkspaceDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

// A failure at either step returns -1, so the view's creation fails with no half-built host left
// behind.
int CViewManager::OnCreate(LPCREATESTRUCTW cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  auto* host = new CWorkspaceHostWnd(this);
  if (!host->CreateEx(0, nullptr, L"WorkspaceHost", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.Width(),
                      client.Height(), m_hWnd, nullptr)) {
    // No window exists, so PostNcDestroy never runs and the object is deleted here.
    delete host;
    return -1;
  }
  m_pWorkspaceHost = host;
  auto* container = new CElementContainerWnd();
  if (!container->Create(host, kContainerId)) {
    delete container;
    // The host now has a window, so destroying it lets PostNcDestroy delete the object. The
    // pointer is cleared so OnSize and GetWorkspaceHostWnd see no host.
    host->DestroyWindow();
    m_pWorkspaceHost = nullptr;
    return -1;
  }
  m_pElementContainer = container;
  // The handle is published only when a global environment exists, and OnDestroy takes it back.
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) env->m_hWorkspaceHostWnd = host->m_hWnd;
  outside::CCallRecord("FrameKit", "CViewManager::OnCreate")
      .Arg("workspaceHost", static_cast<int64_t>(reinterpret_cast<intptr_t>(host->m_hWnd)))
      .Write();
  return 0;
}

void CViewManager::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (m_pWorkspaceHost && m_pWorkspaceHost->m_hWnd) m_pWorkspaceHost->MoveWindow(0, 0, cx, cy, TRUE);
}

void CViewManager::OnDestroy() {
  // The environment never names a host that has ended.
  HWND host = GetWorkspaceHostWnd();
  // The handle is read before m_pWorkspaceHost is cleared. The environment is cleared only while
  // it still names this view's host, so a host published later by another view stays. The pointers
  // are dropped without delete because the child windows' PostNcDestroy handlers free them.
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv())
    if (host && env->m_hWorkspaceHostWnd == host) env->m_hWorkspaceHostWnd = nullptr;
  m_pWorkspaceHost = nullptr;
  m_pElementContainer = nullptr;
  CView::OnDestroy();
}

void CViewManager::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
}

BOOL CViewManager::IsMultiWindowWnd(HWND window) {
  // Only registered handles count. A registered handle whose window has ended is pruned here at
  // lookup rather than when it is destroyed.
  if (!window || !m_multiWindows.count(window)) return FALSE;
  if (::IsWindow(window)) return TRUE;
  m_multiWindows.erase(window);  // ended: its handle names no window of the workspace any more
  return FALSE;
}

BOOL CViewManager::RegisterMultiWindowWnd(HWND window) {
  // Null or ended handles are refused with FALSE.
  if (!window || !::IsWindow(window)) return FALSE;
  m_multiWindows.insert(window);
  return TRUE;
}

// Returns TRUE only when the handle was registered.
BOOL CViewManager::UnregisterMultiWindowWnd(HWND window) { return m_multiWindows.erase(window) > 0; }

BOOL CViewManager::PostBroadcastCommand(UINT id, LONG param) {
  // The command is posted, not run directly, so the broadcast happens later from this view's queue
  // in WindowProc. Without a window it returns FALSE, and the call is recorded either way.
  BOOL posted = m_hWnd ? PostMessage(WM_VIEW_BROADCAST_COMMAND, id, param) : FALSE;
  outside::CCallRecord("FrameKit", "CViewManager::PostBroadcastCommand")
      .Arg("id", id)
      .Arg("param", param)
      .Arg("posted", posted != FALSE)
      .Write();
  return posted;
}

LRESULT CViewManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_VIEW_BROADCAST_COMMAND) return CView::WindowProc(message, wParam, lParam);
  std::string failure;
  // broadcastMsg is bound from FrameKit.dll on every broadcast. When binding fails, `failure`
  // holds the reason that is logged below.
  outside::QLinkBroadcastMsgFn broadcastMsg = outside::BindQLinkBroadcastMsg(L"FrameKit.dll", failure);
  if (broadcastMsg) {
    // wParam and lParam are the id and param given to PostBroadcastCommand, narrowed back to int.
    broadcastMsg(static_cast<int>(wParam), static_cast<int>(lParam));
  } else {
    LightLogger::CLogger* log = LightLogger::CLogger::GetLogger(L"FrameKit", LightLogger::LIGHT_LOG_FILE_RUNTIME);
    log->WriteLogLine(win32::FormatW(L"broadcast %u not sent: QLinkCore's broadcastMsg: %S",
                                     static_cast<unsigned>(wParam), failure.c_str())
                          .c_str(),
                      LightLogger::kDefaultLogLevel);
    // GetLogger acquired a counted reference, and this Release gives it back.
    log->Release();
  }
  return 0;
}

HWND CViewManager::GetWorkspaceHostWnd() const { return m_pWorkspaceHost ? m_pWorkspaceHost->m_hWnd : nullptr; }

CViewManager* CViewManager::FromWorkspaceHost(HWND host) {
  // FromHandlePermanent finds only attached MFC objects, and dynamic_cast rejects any CWnd other
  // than a workspace host. So the view's own handle, or null, yields nullptr.
  auto* wnd = dynamic_cast<CWorkspaceHostWnd*>(CWnd::FromHandlePermanent(host));
  return wnd ? wnd->View() : nullptr;
}
