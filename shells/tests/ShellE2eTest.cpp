// End to end: the sample installation with the real shells, its packages served by the
// testbed server. The updater brings version 1 to 3 and starts the quotes shell, which shows
// its frame with a silent updater beside it; a user's close ends both. A shell running at
// version 2 hears from its silent updater that version 3 is downloaded and tells the user on its
// bottom bar.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ShellTestSupport.h"
#include "shells/tests/ShellProbeMessages.h"
#include "platform/win32.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/SampleInstallation.h"
#include "testsupport/WaitUntil.h"

using namespace shelltest;
namespace fs = std::filesystem;
using testsupport::CSampleLayout;
using testsupport::SampleClients;

namespace {

// The processes running a program of the installation, with their command lines.
std::vector<std::pair<pid_t, std::string>> ProgramsOf(const fs::path& install, const std::string& program) {
  std::vector<std::pair<pid_t, std::string>> found;
  const std::string image = (install / program).string();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    pid_t pid = std::atoi(entry.path().filename().c_str());
    std::error_code unreadable;
    if (pid <= 0 || fs::read_symlink(entry.path() / "exe", unreadable).string() != image || unreadable) continue;
    std::string cmdline = testsupport::ReadFile(entry.path() / "cmdline");
    for (char& c : cmdline) c = c ? c : ' ';
    found.emplace_back(pid, cmdline);
  }
  return found;
}

pid_t SilentUpdaterOf(const fs::path& install, pid_t client) {
  for (const auto& [pid, cmdline] : ProgramsOf(install, "ferrowin.exe"))
    if (cmdline.find("/parentpid:" + std::to_string(client) + ";") != std::string::npos) return pid;
  return 0;
}

class ShellE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const CSampleLayout& layout = CSampleLayout::Get(SampleClients::kShells);
    ASSERT_TRUE(layout.Ready()) << "lay-out-sample failed";
    testsupport::CopySamplePacks(m_temp / "served" / "packs", SampleClients::kShells);
    m_server = std::make_unique<testbed::CTestbedProcess>((m_temp / "served").string());
    ASSERT_TRUE(m_server->Start());
    fs::create_directories(m_temp / "user");
    fs::permissions(m_temp / "user", fs::perms::owner_all, fs::perm_options::replace);
    testsupport::WriteFile(m_temp / "script", "");
  }
  void TearDown() override { testsupport::EndProgramsIn(m_install); }

  // A copy of a version, with an object name of this test's own (the shells' instance lock).
  void Install(int version) {
    m_install = m_temp / "inst";
    testsupport::CopySampleVersion(version, m_install, m_server->Url("/packs"), SampleClients::kShells);
    for (const char* config : {"config/app_cfg.xml", "tradeConfig/app_cfg.xml"}) {
      std::string xml = testsupport::ReadFile(m_install / config);
      const std::string sample = " sample</object_name>";
      xml.replace(xml.find(sample), sample.size(), " e2e " + std::to_string(getpid()) + "</object_name>");
      testsupport::WriteFile(m_install / config, xml);
    }
  }
  std::map<std::string, std::string> Env() const {
    return {{"QT_QPA_PLATFORM", "offscreen"},
            {"PLATFORM_MESSAGEBOX_SCRIPT", (m_temp / "script").string()},
            {"PLATFORM_MESSAGEBOX_TRANSCRIPT", (m_temp / "transcript.jsonl").string()},
            {"MISCKIT_USER_DIR", (m_temp / "user").string()},
            {"MISCKIT_DPI", "96"}};
  }
  testsupport::ChildOptions Options() const {
    testsupport::ChildOptions options;
    options.environment = Env();
    options.workingFolder = m_install.string();
    options.readOutput = false;
    options.outputFile = (m_temp / "output.txt").string();
    return options;
  }
  std::vector<std::string> ShellLines() const {
    return Texts(ReadLog((m_install / "Logs/Runtime.log").string()), "COrbAppApp");
  }
  bool WaitForFrame() const {
    return testsupport::WaitUntil([&] { return Contains(ShellLines(), "App::InitInstance Successed"); },
                                  std::chrono::seconds(120));
  }
  // The windows titled "青川终端" of the process, as the updater and a user's script find them:
  // the frame, and the ready dialog (a "#32770" dialog) until it has gone.
  std::vector<HWND> TitledWindows(pid_t pid) const {
    std::vector<HWND> windows;
    for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, L"青川终端"); w;
         w = FindWindowExW(nullptr, w, nullptr, L"青川终端")) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == static_cast<DWORD>(pid)) windows.push_back(w);
    }
    return windows;
  }
  HWND Frame(pid_t pid) const {
    for (HWND w : TitledWindows(pid)) {
      wchar_t className[64] = {};
      if (GetClassNameW(w, className, 64) && std::wcscmp(className, L"#32770") != 0) return w;
    }
    return nullptr;
  }
  int WinPostClose(pid_t pid) const {
    return testsupport::RunProgram(std::string(SUITE_BIN_DIR) + "/winpost",
                                   {"--title", "青川终端", "--pid", std::to_string(pid), "WM_CLOSE"})
        .code;
  }
  std::vector<Json::Value> Calls(const std::string& call) const {
    return testsupport::CallsNamed(testsupport::ReadJsonLines((m_install / "Logs/outside-calls.jsonl").string()), call);
  }

  testsupport::CTempFolder m_temp{"shell-e2e"};
  std::unique_ptr<testbed::CTestbedProcess> m_server;
  fs::path m_install;
};

TEST_F(ShellE2e, TheUpdaterBringsVersionOneToThreeAndStartsTheQuotesShellWhichAUsersCloseEnds) {
  Install(1);
  testsupport::CChildProcess updater((m_install / "ferrowin.exe").string(), {}, Options());
  EXPECT_EQ(updater.Wait(std::chrono::seconds(300)), 0);
  const std::string program = testsupport::ReadFile(m_install / "orbapp.exe");
  EXPECT_EQ(program.substr(program.size() - 15), "sample-build 3\n");

  ASSERT_TRUE(WaitForFrame()) << testsupport::ReadFile(m_install / "Logs/Runtime.log");
  auto shells = ProgramsOf(m_install, "orbapp.exe");
  ASSERT_EQ(shells.size(), 1u);
  const pid_t shell = shells[0].first;
  EXPECT_TRUE(Frame(shell));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return SilentUpdaterOf(m_install, shell) != 0; }));
  const pid_t silent = SilentUpdaterOf(m_install, shell);

  // The ready dialog bears the frame's title while it goes: the user's script closes what is
  // left, the frame.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return TitledWindows(shell).size() == 1; }));
  ASSERT_EQ(WinPostClose(shell), 0);
  EXPECT_TRUE(
      testsupport::WaitUntil([&] { return ProgramsOf(m_install, "orbapp.exe").empty(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(InOrder(ShellLines(), {"App::InitInstance Successed", "COrbAppApp::ExitInstance begin",
                                     "COrbAppApp::ExitInstance end", "~COrbAppApp"}));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return silent == 0 || !testsupport::ProcessAlive(silent); },
                                     std::chrono::seconds(60)))
      << "the silent updater ends after its client";
}

// The notice reaches the user on the bottom bar (read back from the bar's text, through the
// probe preloaded into the shell), with the focus where it was.
TEST_F(ShellE2e, AShellAtVersionTwoHearsFromItsSilentUpdaterThatThreeIsDownloaded) {
  Install(2);
  fs::copy_file(SUITE_TEST_BIN_DIR "/shell_probe.so", m_install / "shell_probe.so");
  std::map<std::string, std::string> env = Env();
  env["LD_PRELOAD"] = (m_install / "shell_probe.so").string();
  CShellRun shell((m_install / "orbapp.exe").string(), env);
  ASSERT_TRUE(shell.WaitForProbe());
  ASSERT_TRUE(WaitForFrame()) << testsupport::ReadFile(m_install / "Logs/Runtime.log");
  const Json::Value before = shell.Probe(kProbeState);
  EXPECT_EQ(before["bottom"].asString(), "");
  EXPECT_TRUE(testsupport::WaitUntil([&] { return SilentUpdaterOf(m_install, shell.Pid()) != 0; }));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !Calls("CheckUpdatePackageStateByMsg").empty(); },
                                     std::chrono::seconds(180)));
  Json::Value told = Calls("CheckUpdatePackageStateByMsg")[0];
  EXPECT_EQ(told["pid"].asInt64(), shell.Pid());
  Json::Value after;
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    after = shell.Probe(kProbeState);
    return after["bottom"].asString() == "新版本已下载，重启客户端后完成升级";
  })) << after;
  EXPECT_EQ(after["active"], before["active"]);  // nothing took the focus
  ASSERT_FALSE(Calls("BottomBar::Status").empty());
  EXPECT_EQ(Calls("BottomBar::Status").back()["args"]["text"].asString(), "新版本已下载，重启客户端后完成升级");
  ASSERT_EQ(WinPostClose(shell.Pid()), 0);
  EXPECT_EQ(shell.Wait(60), 0);
}

}  // namespace
