// FrameKit's workspace as a shell puts it together: its child frame, document and view
// classes derived and created through a document template, the view's workspace host
// published in the environment, the element container forwarding what windows registered
// for, and the view's multi-window windows.
#include <gtest/gtest.h>

#include <memory>

#include "EnvKit.h"
#include "FrameKit.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

// The tests make windows: the program has the Qt application.
const bool s_qt = testsupport::UseQtTestApplication();

// The shells' three thin classes, on FrameKit's bases.
class CShellChildFrame : public CWorkspaceFrame {
  // The template builds these classes through RUNTIME_CLASS, which needs dynamic creation.
  DECLARE_DYNCREATE(CShellChildFrame)

 public:
  // The base runs first, then the client edge and border are dropped and the child starts
  // maximized.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override {
    if (!CWorkspaceFrame::PreCreateWindow(cs)) return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style = (cs.style & ~WS_BORDER) | WS_MAXIMIZE;
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CShellChildFrame, CWorkspaceFrame)

class CShellDoc : public CWorkspaceDoc {
  DECLARE_DYNCREATE(CShellDoc)
};
IMPLEMENT_DYNCREATE(CShellDoc, CWorkspaceDoc)

class CShellView : public CViewManager {
  DECLARE_DYNCREATE(CShellView)
};
IMPLEMENT_DYNCREATE(CShellView, CViewManager)

// A main frame that keeps the numbers of the application messages it gets.
class CShellMainFrame : public CMDIFrameWnd {
 public:
  // Messages at or above WM_USER are kept with their wParam, in arrival order, so the container's
  // forwarded messages can be compared as a list.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER) received.push_back({message, wParam});
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<UINT, WPARAM>> received;
};

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment comes first so the view's OnCreate can publish its host. Then the app and
    // template, then the main frame, which must exist as MDI parent before CreateNewFrame, and
    // finally the document, child frame and view.
    m_env = CGlobalEnv::InitGlobalEnv();
    m_app = std::make_unique<CWinApp>();
    m_template = new CMultiDocTemplate(129, RUNTIME_CLASS(CShellDoc), RUNTIME_CLASS(CShellChildFrame),
                                       RUNTIME_CLASS(CShellView));
    m_app->AddDocTemplate(m_template);
    m_frame = new CShellMainFrame;
    m_app->m_pMainWnd = m_frame;
    ASSERT_TRUE(m_frame->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    m_frame->ShowWindow(SW_SHOW);
    CDocument* doc = m_template->CreateNewDocument();
    ASSERT_TRUE(doc);
    CFrameWnd* child = m_template->CreateNewFrame(doc, nullptr);
    ASSERT_TRUE(child);
    m_template->InitialUpdateFrame(child, doc, TRUE);
    POSITION position = doc->GetFirstViewPosition();
    // dynamic_cast fails, leaving null, unless the template really built a CShellView.
    m_view = dynamic_cast<CShellView*>(doc->GetNextView(position));
    ASSERT_TRUE(m_view);
  }
  void TearDown() override {
    // Closing the main frame destroys the child frame and view before the app and environment are
    // released.
    if (m_app->m_pMainWnd) m_app->m_pMainWnd->SendMessage(WM_CLOSE);
    m_app.reset();
    m_env = nullptr;
    CGlobalEnv::UninitGlobalEnv();
  }
  static CRect ClientOf(HWND window) {
    CRect rect;
    ::GetClientRect(window, &rect);
    return rect;
  }

  CComPtr<CGlobalEnv> m_env;
  std::unique_ptr<CWinApp> m_app;
  CMultiDocTemplate* m_template = nullptr;
  CShellMainFrame* m_frame = nullptr;
  CShellView* m_view = nullptr;
};

TEST_F(Workspace, TheViewsHostFillsItHoldsTheElementContainerAndIsPublishedWhileItLives) {
  HWND host = m_env->m_hWorkspaceHostWnd;
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host, m_view->GetWorkspaceHostWnd());
  EXPECT_EQ(::GetParent(host), m_view->m_hWnd);
  // Only the host maps back to the view; the view's own handle and null map to nothing.
  EXPECT_EQ(CViewManager::FromWorkspaceHost(host), m_view);
  EXPECT_EQ(CViewManager::FromWorkspaceHost(m_view->m_hWnd), nullptr);
  EXPECT_EQ(CViewManager::FromWorkspaceHost(nullptr), nullptr);
  CElementContainerWnd* container = m_view->GetElementContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(::GetParent(container->m_hWnd), host);

  // After each move, host and container must match the view's client rectangle, since the OnSize
  // chain carries each size down.
  for (CRect size : {CRect(0, 0, 800, 600), CRect(0, 0, 640, 480)}) {
    m_frame->MoveWindow(&size);
    CRect view = ClientOf(m_view->m_hWnd);
    EXPECT_FALSE(view.IsRectEmpty());
    EXPECT_EQ(ClientOf(host), view);
    EXPECT_EQ(ClientOf(container->m_hWnd), view);
  }

  // Closing the child destroys the view, whose OnDestroy withdraws the handle from the
  // environment.
  m_frame->MDIGetActive()->SendMessage(WM_CLOSE);  // the workspace's document closes
  EXPECT_FALSE(::IsWindow(host));
  EXPECT_EQ(m_env->m_hWorkspaceHostWnd, nullptr);  // never a handle of an ended host
}

TEST_F(Workspace, TheElementContainerSendsOnTheMessagesWindowsRegisteredFor) {
  CElementContainerWnd* container = m_view->GetElementContainer();
  ASSERT_NE(container, nullptr);
  const UINT kStyleRefresh = 0xEE61, kOther = 0xEE62;
  HWND probe = CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(container->RegisterWndMessage(kStyleRefresh, m_frame->m_hWnd));
  // The second registration still succeeds but adds nothing, so the frame gets each message once.
  EXPECT_TRUE(container->RegisterWndMessage(kStyleRefresh, m_frame->m_hWnd));  // once per pair
  EXPECT_TRUE(container->RegisterWndMessage(kStyleRefresh, probe));
  EXPECT_FALSE(container->RegisterWndMessage(kStyleRefresh, nullptr));
  // WindowProc prunes the destroyed probe before sending, so no send reaches its handle.
  DestroyWindow(probe);  // forgotten, not sent to

  // The sent message is forwarded at once, while the posted one arrives only when the queue is
  // pumped, so the test pumps until both have reached the frame.
  container->SendMessage(kStyleRefresh, 135, 0);
  container->PostMessage(kStyleRefresh, 136, 0);
  // kOther has no registrations, so WindowProc passes it straight to CWnd and the frame never sees
  // it.
  container->SendMessage(kOther, 1, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_frame->received.size() >= 2; }));
  EXPECT_EQ(m_frame->received, (std::vector<std::pair<UINT, WPARAM>>{{kStyleRefresh, 135}, {kStyleRefresh, 136}}));
  EXPECT_TRUE(container->UnregisterWndMessage(kStyleRefresh, m_frame->m_hWnd));
  // Once the frame is unregistered, the list is empty and nothing more reaches the frame.
  container->SendMessage(kStyleRefresh, 137, 0);
  EXPECT_EQ(m_frame->received.size(), 2u);
}

TEST_F(Workspace, OnlyRegisteredLiveWindowsAreMultiWindowWindows) {
  HWND floating = CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(m_view->RegisterMultiWindowWnd(floating));
  EXPECT_FALSE(m_view->RegisterMultiWindowWnd(nullptr));
  EXPECT_TRUE(m_view->IsMultiWindowWnd(floating));
  EXPECT_FALSE(m_view->IsMultiWindowWnd(other));
  // Neither the frame nor the workspace host was registered, so both answer FALSE even though they
  // are live windows of the workspace.
  EXPECT_FALSE(m_view->IsMultiWindowWnd(m_frame->m_hWnd));
  EXPECT_FALSE(m_view->IsMultiWindowWnd(m_env->m_hWorkspaceHostWnd));
  EXPECT_FALSE(m_view->IsMultiWindowWnd(nullptr));
  DestroyWindow(floating);
  // The destroyed handle answers FALSE and is pruned from the set at this lookup.
  EXPECT_FALSE(m_view->IsMultiWindowWnd(floating));
  EXPECT_TRUE(m_view->RegisterMultiWindowWnd(other));
  // Unregister returns TRUE because `other` was registered just before.
  EXPECT_TRUE(m_view->UnregisterMultiWindowWnd(other));
  EXPECT_FALSE(m_view->IsMultiWindowWnd(other));
  DestroyWindow(other);
}

}  // namespace
