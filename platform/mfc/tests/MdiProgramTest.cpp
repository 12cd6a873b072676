// The sample MDI program as a process: its loop ends with its main window, a start without
// one ends at once, a failed main frame leaves nothing behind, and maximised it takes the
// work area of a real display server (Xvfb, which has no window manager to do it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/win32.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Xvfb.h"
#include "testsupport/qt/QtChildProcess.h"

namespace {

const char kProgram[] = "platform_mfc_mdi_sample";

TEST(MdiProgram, TrueWithoutAMainWindowEndsAtOnceWithExitInstancesCode) {
  testsupport::CQtChildProcess program(testsupport::TestProgram(kProgram), {"nomain", "21"});
  EXPECT_EQ(program.ReadLine(), "exit main-window cleared frames 0/0 children 0/0 docs 0/0 views 0/0");
  EXPECT_EQ(program.Wait(), 21);
}

TEST(MdiProgram, AnAcceptedCloseFromAnotherProcessEndsTheLoopWithExitInstancesCode) {
  testsupport::CQtChildProcess program(testsupport::TestProgram(kProgram), {"run", "42"});
  std::istringstream ready(program.ReadLine());
  std::string word;
  intptr_t handle = 0;
  ready >> word >> handle;
  ASSERT_EQ(word, "ready");
  // The renamed document reaches the title once the loop has been idle.
  EXPECT_EQ(program.ReadLine(), "title MDI 示例 - 工作区");
  ASSERT_TRUE(PostMessageW(win32::IntToHandle(handle), WM_CLOSE, 0, 0));
  EXPECT_EQ(program.ReadLine(), "exit main-window cleared frames 1/1 children 1/1 docs 1/1 views 1/1");
  EXPECT_EQ(program.Wait(), 42);
}

TEST(MdiProgram, AFailedMainFrameEndsTheStartWithTheFrameDeletedOnce) {
  testsupport::CQtChildProcess program(testsupport::TestProgram(kProgram), {"badframe", "5"});
  EXPECT_EQ(program.ReadLine(), "badframe main-window cleared");
  EXPECT_EQ(program.ReadLine(), "exit main-window cleared frames 1/1 children 0/0 docs 0/0 views 0/0");
  EXPECT_EQ(program.Wait(), 5);
}

TEST(MdiProgram, MaximisedTakesTheWorkAreaUnderXvfb) {
  if (testsupport::FindOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  const auto command = testsupport::OnXvfb({"1920x1080x24"}, {testsupport::TestProgram(kProgram), "maximized"});
  testsupport::CQtChildProcess program(command.front(), {command.begin() + 1, command.end()});
  std::string line;
  for (int i = 0; i < 5 && line.rfind("maximized", 0) != 0; ++i) line = program.ReadLine(std::chrono::seconds(60));
  // Xvfb has no task bar: the work area is the whole 1920 x 1080 screen.
  EXPECT_EQ(line, "maximized 0 0 1920 1080 zoomed 1 work 0 0 1920 1080");
  EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
