// Frames, MDI and document/view in process, offscreen: the sample's classes under a test
// application, as the client shells put together their workspace.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

#include "mdi_sample_frames.h"
#include "testsupport/qt/QtTestApplication.h"

using namespace mdisample;

namespace {

// The sample's AppCommand handles an id first; the base application's routing is tried only when
// it declines.
class CTestMdiApp : public CWinApp {
 public:
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override {
    return AppCommand(this, id, code) || CWinApp::OnCmdMsg(id, code, extra, handlerInfo);
  }
};

// sendEvent delivers the key synchronously to the window's widget, so its effects are visible as
// soon as Key returns.
void Key(CWnd* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(type, key, modifiers);
  QApplication::sendEvent(target->Widget(), &event);
}

// Each test gets a reset record, a new application, a registered MDI template and a shown main
// frame.
class MdiFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resets the sample's counters, so each test's counts start at zero.
    g_mdiSample = CRecord{};
    RegisterResources();
    m_app = std::make_unique<CTestMdiApp>();
    // Sends Qt input through AfxPreTranslateMessage for this thread; the previous translator is
    // kept so TearDown can put it back.
    m_previous = win32::SetThreadMessagePreTranslator([](MSG* msg) { return AfxPreTranslateMessage(msg); });
    m_template = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(CSampleDoc), RUNTIME_CLASS(CSampleChildFrame),
                                       RUNTIME_CLASS(CSampleView));
    m_app->AddDocTemplate(m_template);
    m_frame = new CSampleMainFrame;
    m_app->m_pMainWnd = m_frame;
    // FWS_ADDTOTITLE is what lets the frame title gain the active document's name at idle time.
    ASSERT_TRUE(m_frame->LoadFrame(kMainFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    m_frame->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The close test has already cleared m_pMainWnd, so only a frame still standing is closed, and
    // before the application goes.
    if (m_app->m_pMainWnd) m_app->m_pMainWnd->SendMessage(WM_CLOSE);
    m_app.reset();
    // Restored only after the application is gone, so closing windows still goes through
    // AfxPreTranslateMessage.
    win32::SetThreadMessagePreTranslator(m_previous);
  }
  // As the shells' start-up: a new document, a new frame for it, its initial update.
  CDocument* OpenWorkspace() {
    // Each step may fail: no frame is made without a document, and a null result means the
    // workspace did not open.
    CDocument* doc = m_template->CreateNewDocument();
    CFrameWnd* child = doc ? m_template->CreateNewFrame(doc, nullptr) : nullptr;
    if (!child) return nullptr;
    m_template->InitialUpdateFrame(child, doc, TRUE);
    return doc;
  }
  // Returns the first view when no second view follows it, and null when one does.
  CView* OnlyView(CDocument* doc) {
    POSITION position = doc->GetFirstViewPosition();
    CView* view = doc->GetNextView(position);
    return position ? nullptr : view;
  }
  std::wstring Title(CWnd* wnd) {
    CString text;
    wnd->GetWindowText(text);
    return text.Str();
  }

  std::unique_ptr<CTestMdiApp> m_app;
  CMultiDocTemplate* m_template = nullptr;
  CSampleMainFrame* m_frame = nullptr;
  win32::MessagePreTranslator m_previous = nullptr;
};

TEST_F(MdiFrames, OneDocumentInAMaximisedWindowFillsTheClientAreaInsideTheFrameBorder) {
  CDocument* doc = OpenWorkspace();
  ASSERT_TRUE(doc);
  EXPECT_EQ(g_mdiSample.docs, 1);
  EXPECT_EQ(g_mdiSample.children, 1);
  EXPECT_EQ(g_mdiSample.views, 1);
  EXPECT_EQ(g_mdiSample.initialUpdates, 1);
  CView* view = OnlyView(doc);
  ASSERT_TRUE(view);
  BOOL maximized = FALSE;
  CMDIChildWnd* child = m_frame->MDIGetActive(&maximized);
  ASSERT_TRUE(child);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(view->GetParentFrame(), child);
  EXPECT_EQ(child->GetActiveView(), view);
  EXPECT_EQ(m_frame->GetActiveDocument(), doc);

  // Frameless (no caption), the client area 3/1/3/3 inside the window, the view all of it.
  EXPECT_FALSE(m_frame->GetStyle() & WS_CAPTION);
  EXPECT_TRUE(m_frame->Widget()->windowFlags() & Qt::FramelessWindowHint);
  CRect window, client, viewRect;
  m_frame->GetWindowRect(&window);
  m_frame->GetClientRect(&client);
  // The frame border is 3 pixels left and right, 1 at the top and 3 at the bottom. An 800 by 600
  // window thus has a 794 by 596 client area.
  EXPECT_EQ(client, CRect(0, 0, window.Width() - 6, window.Height() - 4));
  view->GetWindowRect(&viewRect);
  m_frame->ScreenToClient(&viewRect);
  EXPECT_EQ(viewRect, client);

  // Renders the frame offscreen. The saved image must have a non-empty path, and its width must
  // match the window rectangle.
  QImage shot = m_frame->Widget()->grab().toImage();
  EXPECT_FALSE(testsupport::SavePng(shot, "platform-mfc", "mdi").empty());
  int w = shot.width(), h = shot.height();
  ASSERT_EQ(w, window.Width());
  struct Pixel {
    int x, y;
    COLORREF want;
  } pixels[] = {
      {0, h / 2, kBorderColour},     {2, h / 2, kBorderColour},     {w / 2, 0, kBorderColour},
      {w - 1, h / 2, kBorderColour}, {w - 3, h / 2, kBorderColour}, {w / 2, h - 1, kBorderColour},
      {w / 2, h - 3, kBorderColour}, {3, 1, kViewColour},           {w - 4, 1, kViewColour},
      {3, h - 4, kViewColour},       {w - 4, h - 4, kViewColour},   {w / 2, h / 2, kViewColour},
  };
  // Columns 0 and 2 lie in the left border, and (3, 1) is the first view pixel after the left
  // border and the top row. Points at w - 4 and h - 4 are the last view pixels before the right
  // and bottom borders.
  for (const Pixel& p : pixels) EXPECT_EQ(shot.pixelColor(p.x, p.y), ColorFromRef(p.want)) << p.x << "," << p.y;

  // The registered title and icon; the title follows the document when the program is idle.
  EXPECT_FALSE(m_frame->Widget()->windowIcon().isNull());
  EXPECT_EQ(Title(m_frame), std::wstring(L"MDI 示例"));  // the document has no title yet
  doc->SetTitle(L"工作区");
  EXPECT_EQ(Title(m_frame), std::wstring(L"MDI 示例"));
  // SetTitle alone leaves the frame text as it was; the title is rebuilt only when the application
  // goes idle.
  m_app->OnIdle(0);
  EXPECT_EQ(Title(m_frame), std::wstring(L"MDI 示例 - 工作区"));
  EXPECT_EQ(Title(child), std::wstring(L"工作区"));
}

TEST_F(MdiFrames, CommandsTakeTheRouteFromTheActiveViewToTheApplication) {
  ASSERT_TRUE(OpenWorkspace());
  struct Route {
    UINT id;
    const wchar_t* handler;
  } routes[] = {
      {ID_FILE_PRINT, L"view"},        {ID_FILE_PRINT_PREVIEW, L"view"}, {kDocCommand, L"document"},
      {kChildCommand, L"child frame"}, {kMainCommand, L"main frame"},    {kAppCommand, L"application"},
  };
  for (const Route& route : routes) {
    g_mdiSample.handled.clear();
    // Every command goes to the main frame with CN_COMMAND in the high word. One handler entry per
    // command shows the route stops at the first object that handles it.
    m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(route.id, CN_COMMAND), 0);
    ASSERT_EQ(g_mdiSample.handled.size(), 1u) << std::hex << route.id;
    EXPECT_EQ(g_mdiSample.handled[0], route.handler) << std::hex << route.id;
  }
  // Printing stops at the preparation: no printer, as if the user cancelled the dialog.
  EXPECT_EQ(g_mdiSample.preparedPrints, 1);
  EXPECT_EQ(g_mdiSample.previews, 1);
  EXPECT_EQ(g_mdiSample.begunPrints, 0);

  // ID_FILE_NEW through the application: a second document in a window of its own.
  CMDIChildWnd* first = m_frame->MDIGetActive();
  // ID_FILE_NEW sent to the main frame leads to a new document with its own child window, which
  // becomes the active one.
  m_frame->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
  EXPECT_EQ(g_mdiSample.docs, 2);
  CMDIChildWnd* second = m_frame->MDIGetActive();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(Title(second), std::wstring(L"Sample1"));  // the template's first untitled document
}

TEST_F(MdiFrames, CtrlF4ClosesTheActiveDocumentWindowAndF10ReachesTheFrameAsASystemKey) {
  CDocument* first = OpenWorkspace();
  CDocument* second = OpenWorkspace();
  ASSERT_TRUE(first && second);
  first->SetTitle(L"第一");
  CView* view = OnlyView(second);
  ASSERT_TRUE(view);

  // F10 reaches the main frame's pre-translation as WM_SYSKEYDOWN with VK_F10, even when pressed
  // in a child's view.
  Key(view, QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  ASSERT_FALSE(g_mdiSample.mainPreTranslated.empty());
  EXPECT_EQ(g_mdiSample.mainPreTranslated.back().message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(g_mdiSample.mainPreTranslated.back().wParam, static_cast<WPARAM>(VK_F10));
  Key(view, QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
  EXPECT_EQ(g_mdiSample.childrenDeleted, 0);

  // Control goes down first, carrying its own modifier, so F4 arrives as Ctrl+F4.
  Key(view, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  Key(view, QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
  // The window, its view and its document end, each once; the other window is active.
  EXPECT_EQ(g_mdiSample.childrenDeleted, 1);
  EXPECT_EQ(g_mdiSample.viewsDeleted, 1);
  EXPECT_EQ(g_mdiSample.docsDeleted, 1);
  CMDIChildWnd* active = m_frame->MDIGetActive();
  ASSERT_TRUE(active);
  // Closing the second document's window leaves the first as the active one.
  EXPECT_EQ(active->GetActiveDocument(), first);
  m_app->OnIdle(0);
  EXPECT_EQ(Title(m_frame), std::wstring(L"MDI 示例 - 第一"));
  // Releases Control on the view that is now active, since the view that saw the press has been
  // deleted.
  Key(active->GetActiveView(), QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
}

TEST_F(MdiFrames, TheMinimumSizeHoldsAndAMaximisedFrameTakesTheWorkArea) {
  ASSERT_TRUE(OpenWorkspace());
  // 100 by 100 is below the frame's minimum, so the window stays at kMinWidth by kMinHeight.
  m_frame->MoveWindow(0, 0, 100, 100);
  CRect window;
  m_frame->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), kMinWidth);
  EXPECT_EQ(window.Height(), kMinHeight);

  // Maximised, the frame covers the work area reported by SPI_GETWORKAREA.
  m_frame->ShowWindow(SW_SHOWMAXIMIZED);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  m_frame->GetWindowRect(&window);
  EXPECT_EQ(window, work);
  CRect client, childRect;
  m_frame->GetClientRect(&client);
  CMDIChildWnd* child = m_frame->MDIGetActive();
  // The child may resize to the new client area only after more events are processed, so events
  // are pumped until it fills it or ten seconds pass.
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        child->GetWindowRect(&childRect);
        m_frame->ScreenToClient(&childRect);
        return childRect == client;
      },
      std::chrono::seconds(10)));
}

TEST_F(MdiFrames, ClosingTheMainFrameDeletesEachObjectOnceAndClearsTheMainWindow) {
  ASSERT_TRUE(OpenWorkspace());
  ASSERT_TRUE(OpenWorkspace());
  HWND hwnd = m_frame->m_hWnd;
  // One WM_CLOSE ends the frame, both child windows, their views and their documents, and clears
  // m_pMainWnd.
  m_frame->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(m_app->m_pMainWnd, nullptr);
  EXPECT_EQ(g_mdiSample.framesDeleted, 1);
  EXPECT_EQ(g_mdiSample.childrenDeleted, 2);
  EXPECT_EQ(g_mdiSample.viewsDeleted, 2);
  EXPECT_EQ(g_mdiSample.docsDeleted, 2);
  EXPECT_EQ(m_template->GetFirstDocPosition(), nullptr);
}

TEST(MdiFrameCreation, AFrameWhoseCreationFailsIsLeftToItsMakerAndNeverLeftAsMainWindow) {
  g_mdiSample = CRecord{};
  RegisterResources();
  CWinApp app;
  g_mdiSample.failMainCreate = true;
  auto* frame = new CSampleMainFrame;
  app.m_pMainWnd = frame;
  // failMainCreate makes creation fail: LoadFrame returns FALSE and leaves the frame to be deleted
  // by the code that made it.
  EXPECT_FALSE(frame->LoadFrame(kMainFrameResource));
  EXPECT_EQ(g_mdiSample.framesDeleted, 0);  // not deleted behind its maker's back
  EXPECT_EQ(frame->m_hWnd, nullptr);
  delete frame;
  EXPECT_EQ(g_mdiSample.framesDeleted, 1);
  // Deleting the frame is what clears m_pMainWnd here.
  EXPECT_EQ(app.m_pMainWnd, nullptr);

  // Run-time classes: creatable classes make their objects, dynamic-only ones do not.
  EXPECT_STREQ(RUNTIME_CLASS(CSampleView)->m_lpszClassName, "CSampleView");
  EXPECT_TRUE(RUNTIME_CLASS(CSampleChildFrame)->IsDerivedFrom(RUNTIME_CLASS(CFrameWnd)));
  EXPECT_FALSE(RUNTIME_CLASS(CSampleDoc)->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
  // CView has no creator function in its record, so CreateObject returns null.
  EXPECT_EQ(RUNTIME_CLASS(CView)->CreateObject(), nullptr);
  // CSampleDoc has a creator; the unique_ptr deletes the new document at the end of the test.
  std::unique_ptr<CObject> doc(RUNTIME_CLASS(CSampleDoc)->CreateObject());
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CDocument)));
}

// A window procedure that throws a framework exception.
class CThrowingWnd : public CWnd {
 public:
  bool m_throwOnCreate = false;
  int OnCreate(LPCREATESTRUCTW cs) override {
    // Throws from inside creation, so the exception reaches the application while WM_CREATE is
    // being handled.
    if (m_throwOnCreate) AfxThrowFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, L"x.cfg");
    return CWnd::OnCreate(cs);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Throws a heap-allocated exception pointer, as MFC code does, for the application to handle.
    if (message == WM_USER + 1) throw new CFileException(CFileException::diskFull, ERROR_DISK_FULL, L"y.dat");
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(FrameworkExceptions, GoToTheApplicationWhichAnswersForTheWindow) {
  class CApp : public CWinApp {
   public:
    std::vector<std::pair<UINT, int>> seen;
    // Records each message and its cause. WM_CREATE goes to the base handler, whose answer makes
    // creation fail; any other message answers 7.
    LRESULT ProcessWndProcException(CException* e, const MSG* msg) override {
      auto* file = dynamic_cast<CFileException*>(e);
      seen.emplace_back(msg->message, file ? file->m_cause : -1);
      return msg->message == WM_CREATE ? CWinApp::ProcessWndProcException(e, msg) : 7;
    }
  } app;
  CThrowingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The handler's 7 comes back as the result of SendMessage.
  EXPECT_EQ(wnd.SendMessage(WM_USER + 1), 7);
  CThrowingWnd failing;
  failing.m_throwOnCreate = true;
  EXPECT_FALSE(failing.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));  // WM_CREATE: -1
  EXPECT_EQ(failing.m_hWnd, nullptr);
  using Seen = std::vector<std::pair<UINT, int>>;
  // The user message comes first and WM_CREATE second, matching the order the two exceptions were
  // thrown.
  EXPECT_EQ(app.seen, (Seen{{WM_USER + 1, CFileException::diskFull}, {WM_CREATE, CFileException::fileNotFound}}));
  wnd.DestroyWindow();
}

}  // namespace
