// The main frame in the real programs: the end of the user's session in orbapp, orbapp's
// remembered position over restarts, and the maximised frame on an X server of 1920 x 1080
// without a task bar (Xvfb), where the work area is as tall as the screen.
#include <gtest/gtest.h>

#include <chrono>

#include "ShellTestSupport.h"
#include "shells/tests/ShellProbeMessages.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Xvfb.h"
#include "testsupport/qt/QtChildProcess.h"

using namespace shelltest;

namespace {

// The session ends: two lines, the MonitorKit records and the end record, then the process
// ends itself with 0 after about two seconds, without the application's exit.
TEST(ShellSession, OrbAppEndsItselfWhenTheUsersSessionEnds) {
  CShellInstallation installation("orbapp.exe");
  CShellRun run(installation);
  ASSERT_TRUE(run.WaitForProbe());
  const auto posted = std::chrono::steady_clock::now();
  ASSERT_EQ(run.PostWithWinPost("WM_QUERYENDSESSION"), 0);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.Signal(), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - posted, std::chrono::milliseconds(1900));

  std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(lines, {"App::InitInstance Successed", "收到注销消息.", "电脑注销杀掉客户端进程."}));
  EXPECT_FALSE(Contains(lines, "COrbAppApp::ExitInstance begin"));
  bool statistic = false;
  for (const Json::Value& record : installation.MonitorRecords("RecStatisticsDataFuncType"))
    statistic |= record["args"]["type"] == 14 && record["args"]["value"] == "注销关闭电脑退出";
  EXPECT_TRUE(statistic);
  ASSERT_EQ(installation.MonitorRecords("RequestStatisticsDataMode").size(), 1u);
  EXPECT_EQ(installation.MonitorRecords("RequestStatisticsDataMode")[0]["args"]["uploadType"], 1);
  EXPECT_EQ(installation.MonitorRecords("MonitorExit").size(), 1u);
  EXPECT_EQ(installation.Calls("ProcessEndRecord").size(), 1u);
}

Json::Value Rect(int left, int top, int right, int bottom) {
  Json::Value rect(Json::arrayValue);
  for (int v : {left, top, right, bottom}) rect.append(v);
  return rect;
}

// Without a saved position the frame starts maximised; a position saved at this DPI is where
// the next start puts it; at another DPI the saved place is not used (the frame is sizable,
// not maximised, as the saved position was not maximised).
TEST(ShellPosition, OrbAppComesBackWhereItWasAtTheSameDpi) {
  CShellInstallation installation("orbapp.exe");
  {
    CShellRun run(installation, true, {{"MISCKIT_DPI", "96"}});
    ASSERT_TRUE(run.WaitForProbe());
    EXPECT_TRUE(run.Probe(kProbeState)["zoomed"].asBool());
    Json::Value placed = run.Probe(kProbePlace, 120, 80);
    EXPECT_FALSE(placed["zoomed"].asBool());
    EXPECT_EQ(placed["rect"], Rect(120, 80, 1120, 780));
    ASSERT_EQ(run.CloseWithWinPost(), 0);
    EXPECT_EQ(run.Wait(), 0);
  }
  {
    CShellRun run(installation, true, {{"MISCKIT_DPI", "96"}});
    ASSERT_TRUE(run.WaitForProbe());
    Json::Value state = run.Probe(kProbeState);
    EXPECT_FALSE(state["zoomed"].asBool());
    EXPECT_EQ(state["rect"], Rect(120, 80, 1120, 780));
    ASSERT_EQ(run.CloseWithWinPost(), 0);
    EXPECT_EQ(run.Wait(), 0);
  }
  {
    CShellRun run(installation, true, {{"MISCKIT_DPI", "120"}});
    ASSERT_TRUE(run.WaitForProbe());
    Json::Value state = run.Probe(kProbeState);
    EXPECT_FALSE(state["zoomed"].asBool());
    EXPECT_NE(state["rect"], Rect(120, 80, 1120, 780));
    ASSERT_EQ(run.CloseWithWinPost(), 0);
    EXPECT_EQ(run.Wait(), 0);
  }
}

// Maximised on a full-height primary monitor the frame's border lies outside the screen and a
// strip of S(4) stays free at the bottom: 4 pixels at 96 DPI, 6 at 144.
TEST(ShellMaximised, TheFrameCoversTheScreenBesideItsBorderAndLeavesTheStripUnderXvfb) {
  std::string xvfb = testsupport::FindOnPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  testsupport::CXvfb server(xvfb);
  ASSERT_FALSE(server.Display().empty());
  const struct {
    const char* program;
    const char* dpi;
    int bottom;
  } cases[] = {{"orbapp.exe", "96", 1080 + 3 - 4}, {"dealhost.exe", "144", 1080 + 3 - 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    CShellInstallation installation(c.program);
    CShellRun run(installation, true,
                  {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", server.Display()}, {"MISCKIT_DPI", c.dpi}});
    ASSERT_TRUE(run.WaitForProbe());
    Json::Value state = run.Probe(kProbeState);
    EXPECT_TRUE(state["zoomed"].asBool());
    EXPECT_EQ(state["rect"], Rect(-3, -1, 1923, c.bottom));
    ASSERT_EQ(run.CloseWithWinPost(), 0);
    EXPECT_EQ(run.Wait(), 0);
  }
}

}  // namespace
