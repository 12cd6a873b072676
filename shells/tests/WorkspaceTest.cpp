// The workspace in process, offscreen: the document template of resource 129 with the shells'
// child frame, document and view inside an MDI frame, as the start-up opens it.
#include <gtest/gtest.h>

#include <memory>

#include "ShellResources.h"
#include "WorkspaceClasses.h"
#include "platform/mfc/command_ids.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

const bool s_qt = testsupport::UseQtTestApplication();

TEST(ShellWorkspace, OneMaximisedChildWithoutEdgesHoldsAViewThatNeverErasesAndPrintsThroughTheFramework) {
  RegisterShellResources(SHELL_ORBAPP);
  auto app = std::make_unique<CWinApp>();
  auto* docTemplate =
      new CMultiDocTemplate(129, RUNTIME_CLASS(COrbAppDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(COrbAppView));
  app->AddDocTemplate(docTemplate);
  auto* frame = new CMDIFrameWnd;
  app->m_pMainWnd = frame;
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
  frame->ShowWindow(SW_SHOW);

  CDocument* doc = docTemplate->CreateNewDocument();
  ASSERT_TRUE(doc && doc->IsKindOf(RUNTIME_CLASS(COrbAppDoc)));
  CFrameWnd* child = docTemplate->CreateNewFrame(doc, nullptr);
  ASSERT_TRUE(child && child->IsKindOf(RUNTIME_CLASS(CChildFrame)));
  docTemplate->InitialUpdateFrame(child, doc, TRUE);

  BOOL maximized = FALSE;
  EXPECT_EQ(frame->MDIGetActive(&maximized), child);
  EXPECT_TRUE(maximized);
  EXPECT_FALSE(child->GetStyle() & WS_BORDER);
  EXPECT_FALSE(child->GetExStyle() & WS_EX_CLIENTEDGE);

  POSITION position = doc->GetFirstViewPosition();
  auto* view = dynamic_cast<COrbAppView*>(doc->GetNextView(position));
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->GetStyle() & WS_BORDER);
  EXPECT_FALSE(view->GetExStyle() & WS_EX_CLIENTEDGE);   // no sunken edge made from the border
  ASSERT_TRUE(::IsWindow(view->GetWorkspaceHostWnd()));  // the FrameKit base's creation ran
  CRect client, host;
  view->GetClientRect(&client);
  ::GetClientRect(view->GetWorkspaceHostWnd(), &host);
  EXPECT_EQ(client, host);

  EXPECT_EQ(view->SendMessage(WM_ERASEBKGND, 0, 0), TRUE);
  for (UINT command : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW})
    EXPECT_TRUE(view->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr)) << command;
  CPrintInfo info;
  EXPECT_FALSE(view->OnPreparePrinting(&info));  // no printer: the dialog's cancel

  frame->SendMessage(WM_CLOSE);
  EXPECT_FALSE(app->m_pMainWnd);
}

}  // namespace
