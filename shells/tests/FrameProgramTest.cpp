// The main frame in the real programs: the end of the user's session in orbapp.
#include <gtest/gtest.h>

#include <chrono>

#include "ShellTestSupport.h"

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

}  // namespace
