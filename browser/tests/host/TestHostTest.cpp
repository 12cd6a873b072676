// The test host end to end: in a temporary installation laid out from build/bin, it loads
// the loader, starts the engine, shows a testbed page, runs a script and closes; what it heard
// is checked, and its screenshot kept in build/tests/browser-output/.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>

#include "ProgramFolderLayout.h"
#include "outside/testing/HostProgram.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/TempFolder.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Heard(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(TestHost, ShowsATestbedPageHearsItsTitleAndAClickAndEndsAfterTheLastBrowser) {
  testbed::CTestbedProcess server(std::string(SUITE_SOURCE_DIR) + "/testbed/data");
  ASSERT_TRUE(server.Start());
  const testsupport::CTempFolder installation("browser-host");
  const std::string folder = installation.Native();
  ASSERT_TRUE(testsupport::LayOutProgramFolder(folder, testsupport::TestProgram("browser-testhost"),
                                               core_testing::CoreProgramFolder()));
  // A private folder for the user's settings, and a machine number that chooses the new core.
  std::filesystem::create_directories(folder + "/user");
  std::filesystem::permissions(folder + "/user", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(folder + "/config");
  std::ofstream(folder + "/config/NewCefLocalConfig.ini") << "[CefSettings]\r\nSwitchRatio=1\r\n";
  const std::string output = std::string(SUITE_TEST_BIN_DIR) + "/browser-output/testhost";
  std::filesystem::remove_all(output);
  {
    std::ofstream script(folder + "/script.txt");
    script << "script press click\nwait 300\nshot page\nload " << server.Url("/web/title.html") << "\nclose\n";
  }
  outside_testing::CRunResult run = outside_testing::RunProgram(
      folder + "/browser-testhost", {server.Url("/web/window.html"), output, folder + "/script.txt"},
      {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_QUICK_BACKEND", "software"}, {"MISCKIT_USER_DIR", folder + "/user"}},
      folder);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("InitializeBrowserEngine=1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("LoadURL=1"), std::string::npos);

  const std::vector<std::string> heard = Lines(output + "/messages.jsonl");
  EXPECT_TRUE(Heard(heard, "{\"message\":22279,")) << run.output;                              // 0x5707 created
  EXPECT_TRUE(Heard(heard, "\"message\":22280,\"wParam\":1,\"text\":\"浏览器窗口 Window\""));  // 0x5708 title
  EXPECT_TRUE(Heard(heard, "\"message\":22273,\"wParam\":1,\"text\":\"按钮 clicked\""));       // 0x5701 click
  EXPECT_TRUE(Heard(heard, "\"message\":22280,\"wParam\":1,\"text\":\"新标题 Changed title\""));
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "{\"message\":1329,\"wParam\":0,\"lParam\":0}");  // WM_OP_READY_EXIT, last

  QImage shot(QString::fromStdString(output + "/page.png"));
  ASSERT_FALSE(shot.isNull());
  const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
  EXPECT_TRUE(middle != QColor(Qt::white) && middle != QColor(Qt::black));
}

}  // namespace
