// The updater end to end: ferrowin.exe runs in copies of the sample installation (version
// folders laid out by testbed/sample/lay-out-sample, packages built by mkpackages) against
// the testbed server, on the offscreen platform, beside real sample client processes.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "FerrowinFixture.h"
#include "SampleUpdateFixture.h"
#include "platform/win32.h"

using namespace ferrowintest;

namespace {

constexpr UINT kDownFinishMessage = 0xC401;

using UpdateE2e = CSampleUpdateTest;

const std::vector<std::string> kStepsOfAnInstall = {"4000:1", "4001:1", "4002:1", "4003:1",
                                                    "4004:1", "4005:1", "4999:1"};

TEST_F(UpdateE2e, FullPackageInstallsWhenTheInstalledBaseIsUnknown) {
  const fs::path install = Install(1);
  testsupport::WriteFile(install / "update.ini", "[UPDATE]\nPACKAGE=a build this server never made\n");
  ASSERT_EQ(RunUpdater(install), 0);

  EXPECT_EQ(PackageRequests(), std::vector<std::string>{Zip(0)});
  EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(3), install));
  EXPECT_EQ(Flag(install), 0);
  EXPECT_EQ(IniValue(install / "config" / "liveupdatecfg_ex.ini", "INSTALLFINISH_FLAG"), "1");
  EXPECT_EQ(ReportSteps(install), kStepsOfAnInstall);
  EXPECT_TRUE(UpdateFolderEmpty(install));
  EXPECT_FALSE(fs::exists(install / "orbapp.exe.forbid"));
  EXPECT_TRUE(ClientStartedFrom(install));
}

TEST_F(UpdateE2e, ChainOfPatchPackagesAppliesInOrder) {
  const fs::path install = Install(1);
  ASSERT_EQ(RunUpdater(install), 0);

  EXPECT_EQ(PackageRequests(), (std::vector<std::string>{Zip(2), Zip(3)}));
  EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(3), install));
  EXPECT_EQ(InstalledId(install), "3");
  EXPECT_EQ(ReportSteps(install), kStepsOfAnInstall);
  EXPECT_TRUE(UpdateFolderEmpty(install));
  // The quotes client was patched twice as a binary and still runs.
  EXPECT_TRUE(ClientStartedFrom(install));
}

// The list's share of installations that may take the new version against this
// installation's threshold: remembered in LIVEUPDATE_VERSIONPERCENT, or drawn (1 to 100) and
// remembered when there is none for this version.
TEST_F(UpdateE2e, RolloutPercentageDecidesWhetherTheInstallationTakesTheNewVersion) {
  struct Case {
    const char* name;
    const char* percent;
    const char* remembered;  // LIVEUPDATE_VERSIONPERCENT before the run
    bool takes;
  };
  const Case cases[] = {
      {"share below the remembered threshold", "30", "3:50", false},
      {"share above the remembered threshold", "80", "3:50", true},
      {"threshold of an older version is drawn afresh; nobody yet", "0", "2:1", false},
      {"drawn threshold; everyone", "100", "", true},
  };
  const std::string list = List();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::string withShare = list;
    withShare.replace(withShare.find(" LIVEUPDATE_SUB_ID="), 0,
                      std::string(" LIVEUPDATE_PERCENTCONTROL=\"") + c.percent + "\"");
    Serve("servicepacksNum.xml", withShare);
    const fs::path install = Install(1, "inst" + std::to_string(i));
    if (*c.remembered) {
      std::ofstream(install / "config" / "liveupdatecfg.ini", std::ios::app)
          << "LIVEUPDATE_VERSIONPERCENT=" << c.remembered << "\n";
    }
    const size_t requestsBefore = PackageRequests().size();
    ASSERT_EQ(RunUpdater(install), 0);

    EXPECT_EQ(InstalledId(install), c.takes ? "3" : "1");
    EXPECT_EQ(PackageRequests().size() - requestsBefore, c.takes ? 2u : 0u);
    EXPECT_EQ(Flag(install), 0);
    if (!c.takes) {
      const std::string memory = IniValue(install / "config" / "liveupdatecfg.ini", "LIVEUPDATE_VERSIONPERCENT");
      EXPECT_EQ(memory.rfind("3:", 0), 0u) << memory;
      EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(1) / "data", install / "data"));
    }
    EXPECT_TRUE(ClientStartedFrom(install));
  }
}

// Each fault leaves the installation whole at version 1, with the flag and the failed step
// the fault calls for.
TEST_F(UpdateE2e, FaultsLeaveTheOldVersionWhole) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& install)> arrange;
    int flag;
    std::string failedStep;
  };
  const std::string list = List();
  auto replaceInList = [this, list](const std::string& from, const std::string& to) {
    std::string changed = list;
    changed.replace(changed.find(from), from.size(), to);
    Serve("servicepacksNum.xml", changed);
  };
  const Case cases[] = {
      {"the list answers 500",
       [this](const fs::path&) {
         m_server->SetScript(R"({"rules":[{"path":"/packs/servicepacksNum.xml","status":500}]})");
       },
       0, "4001:0"},
      {"a package's MD5 differs from the list's",
       [&](const fs::path&) {
         const std::string md5 = Md5Of(Packs() / (m_names[3] + ".zip"));
         replaceInList(md5, "0123456789abcdef0123456789abcdef");
       },
       0, "4003:0"},
      {"a package is no zip archive (its list entry matches it)",
       [&](const fs::path&) {
         const fs::path zip = Packs() / (m_names[3] + ".zip");
         const std::string md5 = Md5Of(zip);
         std::string bytes = testsupport::ReadFile(zip);
         std::reverse(bytes.begin(), bytes.end());
         Serve(m_names[3] + ".zip", bytes);
         replaceInList(md5, Md5Of(zip));
       },
       2, "4004:0"},
      {"the install cannot replace a file (a folder stands in its place)",
       [](const fs::path& install) { fs::create_directories(install / "config" / "skin.ini"); }, 0, "4005:0"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ServeTheSample();
    m_server->SetScript(R"({"rules":[]})");
    const fs::path install = Install(1, "inst" + std::to_string(i));
    c.arrange(install);
    RunUpdaterUntilReported(install);

    EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(1), install));
    EXPECT_EQ(InstalledId(install), "1");
    EXPECT_EQ(Flag(install), c.flag);
    const std::vector<std::string> steps = ReportSteps(install);
    EXPECT_NE(std::find(steps.begin(), steps.end(), c.failedStep), steps.end()) << ::testing::PrintToString(steps);
    EXPECT_FALSE(fs::exists(install / "update" / "ferrowin.rcd"));
    EXPECT_FALSE(fs::exists(install / "orbapp.exe.forbid"));
  }
}

// Every run that starts in the reset state (here: no update.ini) counts one; the third
// deletes the client's data folder and starts the count again.
TEST_F(UpdateE2e, ThirdRunInTheResetStateDeletesTheDataFolder) {
  const fs::path install = Install(1);
  fs::remove(install / "update.ini");
  m_server->SetScript(R"({"rules":[{"path":"/packs/*","status":500}]})");
  const std::string counts[] = {"1", "2", "0"};
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run + 1);
    fs::remove(install / "config" / "upgradedetail.json");
    RunUpdaterUntilReported(install);
    EXPECT_EQ(IniValue(install / "MainbinFailStartupCount.ini", "MainbinFailStartupCount"), counts[run]);
    EXPECT_EQ(fs::exists(install / "data"), run < 2);
  }
  EXPECT_TRUE(
      Contains(testsupport::ReadFile(install / "Logs" / "ferrowin.log"), "客户端升级失败达到3次, 清空data目录"));
}

// Killed in the middle of the install: the next start puts the old version back before
// anything else, so even a run that then fails leaves version 1 whole; a later run installs.
TEST_F(UpdateE2e, KilledInstallIsSettledAtTheNextStartAndThenUpdated) {
  const fs::path install = Install(1);
  // Just before the install renames the new library into the installation.
  EXPECT_NE(
      RunUpdater(install, {},
                 {{"LD_PRELOAD", RENAME_KILL_SHIM}, {"KILL_BEFORE_RENAME_TO", (install / "SampleKit.dll").string()}}),
      0);
  ASSERT_TRUE(fs::exists(install / "update" / "ferrowin.rcd")) << "not killed during the install";
  EXPECT_EQ(Flag(install), 3);

  m_server->SetScript(R"({"rules":[{"path":"/packs/*","status":500}]})");
  RunUpdaterUntilReported(install);
  EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(1), install));
  EXPECT_FALSE(fs::exists(install / "update" / "ferrowin.rcd"));
  EXPECT_EQ(Flag(install), 3);  // the run that found 3 leaves it until an install succeeds

  m_server->SetScript(R"({"rules":[]})");
  const std::vector<std::string> before = PackageRequests();
  ASSERT_EQ(RunUpdater(install), 0);
  std::vector<std::string> after = PackageRequests();
  after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size()));
  for (const std::string& had : before) EXPECT_EQ(std::count(after.begin(), after.end(), had), 0) << had;
  EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(3), install));
  EXPECT_EQ(Flag(install), 0);
  EXPECT_TRUE(ClientStartedFrom(install));
}

// Beside a running client the updater downloads silently and tells the client; the client's
// exit ends it with the packages kept for the next start, which installs them.
TEST_F(UpdateE2e, SilentBesideTheClientDownloadsAndTheNextStartInstalls) {
  const fs::path install = Install(1);
  CProcess client(install / "orbapp.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
  const std::string opened = "window " + std::to_string(client.Pid());
  ASSERT_TRUE(WaitUntil([&] { return Contains(Events(install), opened); }));

  std::map<std::string, std::string> env = HeadlessEnv(m_temp.Path());
  CProcess updater(install / "ferrowin.exe",
                   {"/parentpid:" + std::to_string(client.Pid()) + ";/parentexename:orbapp.exe;"}, env);
  const std::string told =
      "message " + std::to_string(client.Pid()) + " " + std::to_string(kDownFinishMessage) + " 1 0";
  ASSERT_TRUE(WaitUntil([&] { return Contains(Events(install), told); }, std::chrono::seconds(120))) << Events(install);
  // The client hears of the download just before the pass records it.
  EXPECT_TRUE(WaitUntil([&] { return Flag(install) == 1; }));
  EXPECT_EQ(InstalledId(install), "1");
  EXPECT_TRUE(updater.Running());

  client.Kill();
  EXPECT_EQ(updater.Wait(std::chrono::seconds(120)), 0);
  EXPECT_EQ(Flag(install), 1);
  EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(1), install));
  EXPECT_TRUE(fs::exists(install / "update" / (m_names[3] + ".zip")));
  EXPECT_TRUE(CSampleInstallPids(install).size() == 1u) << "the hidden updater started no client";

  const size_t downloads = PackageRequests().size();
  ASSERT_EQ(RunUpdater(install), 0);
  EXPECT_EQ(PackageRequests().size(), downloads) << "the kept packages are used";
  EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(3), install));
  EXPECT_EQ(Flag(install), 0);
  EXPECT_TRUE(ClientStartedFrom(install, 1)) << "a client after the one the test started";
}

}  // namespace
