// The update pass in the test's own process: the engine's run (CUpdateWork::DoWork) against
// copies of the sample installation and the testbed server, with a work object that records
// what the run tells the window, a window that keeps the progress posted to it, and a clock
// that runs as fast as the run sleeps. One row per branch of the pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CMutexHelper.h"
#include "CUpdateWork.h"
#include "InstallRecord.h"
#include "LogFile.h"
#include "ProgressWindow.h"
#include "SampleUpdateFixture.h"
#include "StateFiles.h"
#include "UpdateMessages.h"

using namespace ferrowintest;

namespace {

// The update work with the window's part played by the test.
class CRecordingWork : public CUpdateWork {
 public:
  // Keeps every status as UTF-8, in order, then passes the newest one to the optional m_onStatus
  // hook. This lets a case act at a chosen moment of the run, as the session-ending and
  // installing-flag rows do.
  void SendUpdateStatus(const std::wstring& text) override {
    m_statuses.push_back(win32::WideToUtf8(text));
    if (m_onStatus) m_onStatus(m_statuses.back());
  }
  // Records each show or hide call in order. Rows compare the whole sequence, for example {true,
  // true, false} for a shown install.
  void ShowSkipButton(bool show) override { m_skipButton.push_back(show); }
  void AnnounceForcedRestart(int force) override {
    m_forced.push_back(force);
    // What the window does: the client is ended and the window shown.
    m_nClientPid = 0;
    m_bHidden = false;
  }
  void PostMsgDownFinishFlag() override { ++m_downFinished; }
  void ShowMissingFilesDialog() override { ++m_missingFiles; }

  // Matches a whole line exactly, so any trailing spaces in an expected status must be kept.
  bool Showed(const std::string& status) const {
    return std::find(m_statuses.begin(), m_statuses.end(), status) != m_statuses.end();
  }
  // Produces one "code:1" or "code:0" string per recorded step, in recorded order. A list that
  // cannot be fetched gives {"4000:1", "4001:0"}.
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const UpgradeStep& step : m_opFile.m_vecUpgradeSteps)
      steps.push_back(std::to_string(step.process_code) + ":" + (step.process_success ? "1" : "0"));
    return steps;
  }

  std::vector<std::string> m_statuses;
  std::function<void(const std::string&)> m_onStatus;
  std::vector<bool> m_skipButton;
  std::vector<int> m_forced;
  int m_downFinished = 0;
  int m_missingFiles = 0;
};

// The run's clock: milliseconds pass only when the run sleeps; `onSleep` sees the time.
struct CFastClock {
  // Starts at 1000 so that onSleep can be given the time since the start as now - 1000. Three
  // sleeps of 1500 leave now at 5500 and elapsed at 4500.
  DWORD now = 1000;
  std::function<void(DWORD elapsed)> onSleep;
  // Swaps the run's clock and sleep for closures over this object, so a sleep returns at once and
  // only moves now forward. The clock must therefore outlive every call the run makes through
  // timings.
  void Drive(UpdateTimings& timings) {
    timings.now = [this] { return now; };
    timings.sleep = [this](DWORD milliseconds) {
      now += milliseconds;
      if (onSleep) onSleep(now - 1000);
    };
  }
};

class UpdatePass : public CSampleUpdateTest {
 protected:
  // Before the base teardown, undoes process-wide state a row may leave behind: a held mutex, the
  // open log, and g_bAnnounceFirstPass. The hidden nothing-to-do row leaves that flag false, and
  // the next row must find it true again.
  void TearDown() override {
    if (CMutexHelper::GetInstance().IsLocked()) CMutexHelper::GetInstance().UnLock();
    LogFile::GetInstance()->Dispose();
    g_bAnnounceFirstPass = true;
    CSampleUpdateTest::TearDown();
  }

  // The work object read the installation as the updater's start-up does.
  bool Prepare(CRecordingWork& work, const fs::path& install) {
    // Sets the log, the work's folder and the fast clock before Init reads the installation. The
    // test asserts Init's result before any row's arrange runs.
    const std::wstring folder = win32::Utf8ToWide(install.string());
    LogFile::GetInstance()->SetPath(folder + L"\\Logs\\ferrowin.log");
    work.m_strDir = folder;
    m_clock.Drive(work.m_timings);
    return work.m_opFile.Init(folder, m_window.Handle(), L"1.0.0.0");
  }

  // Returns the server log lines that fetched the list. The hidden nothing-to-do row counts three
  // of them as three passes, and the permission and interrupted-install rows expect none.
  std::vector<std::string> ListRequests() const {
    std::vector<std::string> lists;
    for (const std::string& line : m_server->LogLines())
      if (Contains(line, "servicepacksNum.xml")) lists.push_back(line);
    return lists;
  }
  // Replaces only the first occurrence. If from is absent, find returns npos and replace throws
  // std::out_of_range, which fails the row.
  void ReplaceInList(const std::string& from, const std::string& to) {
    std::string list = List();
    list.replace(list.find(from), from.size(), to);
    Serve("servicepacksNum.xml", list);
  }

  updatertest::CProgressWindow m_window;
  CFastClock m_clock;
};

// Declared ahead so that PassCase's arrange and check can take it by reference.
class UpdatePassBranch;

// One table row. arrange runs after Prepare and before DoWork, result is DoWork's return value,
// status must appear among the shown lines, and check runs after the shared checks.
struct PassCase {
  const char* name;
  int version;  // the installation's version before the run
  std::function<void(UpdatePassBranch& test, const fs::path& install, CRecordingWork& work)> arrange;
  bool result;
  int flag;                        // LIVEUPDATE_FLAG after the run
  std::vector<std::string> steps;  // the upgrade report's steps, in order (one record per step)
  int versionAfter;                // the installation's files are those of this version
  const char* status;              // a status line the run showed
  std::function<void(UpdatePassBranch& test, const fs::path& install, CRecordingWork& work)> check = nullptr;
};

void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

// Every step through 4005 succeeded. kDownloaded is the prefix ending at 4003, used by runs that
// stop once the packages are downloaded.
const std::vector<std::string> kInstalled = {"4000:1", "4001:1", "4002:1", "4003:1", "4004:1", "4005:1"};
const std::vector<std::string> kDownloaded = {"4000:1", "4001:1", "4002:1", "4003:1"};

// The using-declarations and accessors make fixture members public so that the table's lambdas,
// which receive the test by reference, can reach them.
class UpdatePassBranch : public UpdatePass, public ::testing::WithParamInterface<PassCase> {
 public:
  using UpdatePass::Flag;
  using UpdatePass::ReplaceInList;
  using UpdatePass::Serve;
  using UpdatePass::UpdateFolderEmpty;
  testbed::CTestbedProcess& Server() { return *m_server; }
  const std::vector<std::string>& Names() const { return m_names; }
  updatertest::CProgressWindow& Window() { return m_window; }
  CFastClock& Clock() { return m_clock; }
  std::vector<std::string> Lists() const { return ListRequests(); }
  std::vector<std::string> Packages() const { return PackageRequests(); }
};

TEST_P(UpdatePassBranch, EndsAsItsBranchSays) {
  const PassCase& c = GetParam();
  const fs::path install = Install(c.version);
  CRecordingWork work;
  ASSERT_TRUE(Prepare(work, install));
  if (c.arrange) c.arrange(*this, install, work);

  EXPECT_EQ(work.DoWork(), c.result);
  // Runs after the pass and before every check, including the progress row's reading of Posts().
  m_window.TakeQueued();

  // Checks shared by every row: the flag, the exact step list, the files of versionAfter, the
  // shown status, and that neither ferrowin.rcd nor orbapp.exe.forbid is left behind.
  EXPECT_EQ(Flag(install), c.flag);
  EXPECT_EQ(work.Steps(), c.steps) << ::testing::PrintToString(work.m_statuses);
  EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(c.versionAfter), install));
  EXPECT_TRUE(work.Showed(c.status)) << ::testing::PrintToString(work.m_statuses);
  EXPECT_FALSE(fs::exists(install / "update" / "ferrowin.rcd"));
  EXPECT_FALSE(fs::exists(install / "orbapp.exe.forbid"));
  if (c.check) c.check(*this, install, work);
}

// Returns the digest of the file the server serves for Names()[index]. Index 3 is the second
// package the chain downloads.
std::string Md5OfPackage(UpdatePassBranch& test, size_t index) {
  return Md5Of(test.Server().DataDir() + "/packs/" + test.Names()[index] + ".zip");
}

// Uses an empty prefix, and the last argument names each test after its row. Row names must
// therefore be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    , UpdatePassBranch,
    ::testing::Values(
        PassCase{"NothingToInstallEndsAShownRun",
                 3,
                 nullptr,
                 true,
                 0,
                 {"4000:1", "4001:1", "4002:1"},
                 3,
                 "无需升级。",
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork& work) {
                   // With the installation already at version 3, no package is requested and the
                   // skip button is shown twice.
                   EXPECT_TRUE(t.Packages().empty());
                   EXPECT_EQ(work.m_skipButton, (std::vector<bool>{true, true}));
                 }},
        PassCase{"ChainOfPatchesInstallsAndReportsProgressToTheWindow", 1, nullptr, true, 0, kInstalled, 3,
                 "升级更新，完成!  ",
                 [](UpdatePassBranch& t, const fs::path& install, CRecordingWork& work) {
                   EXPECT_EQ(t.Packages(), (std::vector<std::string>{"/packs/" + t.Names()[2] + ".zip",
                                                                     "/packs/" + t.Names()[3] + ".zip"}));
                   EXPECT_EQ(IniValue(install / "config" / "liveupdatecfg_ex.ini", "INSTALLFINISH_FLAG"), "1");
                   EXPECT_TRUE(t.UpdateFolderEmpty(install));
                   EXPECT_EQ(work.m_downFinished, 1);
                   EXPECT_EQ(work.m_skipButton, (std::vector<bool>{true, true, false}));
                   // Downloads (lParam 1), staging and the pass itself all post to the window.
                   const auto& posts = t.Window().Posts();
                   // True if any post reached the progress window with exactly this wParam and
                   // lParam.
                   auto posted = [&](WPARAM percent, LPARAM detail) {
                     return std::any_of(posts.begin(), posts.end(), [&](const updatertest::Post& p) {
                       return p.window == t.Window().Handle() && p.wParam == percent && p.lParam == detail;
                     });
                   };
                   EXPECT_TRUE(posted(100, 1)) << "download progress";
                   EXPECT_TRUE(posted(50, 0)) << "staged";
                   EXPECT_TRUE(posted(100, 0)) << "installed";
                 }},
        PassCase{"ListThatCannotBeFetchedFailsTheRun",
                 1,
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork&) {
                   // Only the list request answers 500, so the run fails at step 4001.
                   t.Server().SetScript(R"({"rules":[{"path":"/packs/servicepacksNum.xml","status":500}]})");
                 },
                 false,
                 0,
                 {"4000:1", "4001:0"},
                 1,
                 "下载升级列表失败！",
                 [](UpdatePassBranch&, const fs::path& install, CRecordingWork&) {
                   EXPECT_EQ(IniValue(install / "config" / "liveupdatecfg_ex.ini", "UPLOAD_FERROWIN_LOG"), "1");
                 }},
        PassCase{"PackageWithAnotherDigestFailsTheDownload",
                 1,
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork&) {
                   // The list's digest for package 3 no longer matches the served bytes, so step
                   // 4003 fails.
                   t.ReplaceInList(Md5OfPackage(t, 3), "0123456789abcdef0123456789abcdef");
                 },
                 false,
                 0,
                 {"4000:1", "4001:1", "4002:1", "4003:0"},
                 1,
                 "下载文件失败,升级程序退出！"},
        PassCase{"PackageThatIsNoZipFailsStagingForAFullUpdate",
                 1,
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork&) {
                   // Reversed bytes are not a zip archive. The second Md5Of reads the file after
                   // Serve, so the list carries the new digest: the download passes, and only
                   // staging (4004) fails, with the flag at 2.
                   const std::string zip = t.Server().DataDir() + "/packs/" + t.Names()[3] + ".zip";
                   const std::string md5 = Md5Of(zip);
                   std::string bytes = testsupport::ReadFile(zip);
                   std::reverse(bytes.begin(), bytes.end());
                   t.Serve(t.Names()[3] + ".zip", bytes);
                   t.ReplaceInList(md5, Md5Of(zip));
                 },
                 false,
                 2,
                 {"4000:1", "4001:1", "4002:1", "4003:1", "4004:0"},
                 1,
                 "解压文件失败,请重新启动客户端！",
                 [](UpdatePassBranch& t, const fs::path& install, CRecordingWork&) {
                   EXPECT_TRUE(t.UpdateFolderEmpty(install));
                 }},
        PassCase{"InstallThatCannotReplaceAFileIsRolledBack",
                 1,
                 [](UpdatePassBranch&, const fs::path& install, CRecordingWork&) {
                   // A folder at the path of config/skin.ini makes replacing fail at 4005. The run
                   // still returns true, with the version 1 files back and INSTALLFINISH_FLAG at
                   // -1.
                   fs::create_directories(install / "config" / "skin.ini");
                 },
                 true,
                 0,
                 {"4000:1", "4001:1", "4002:1", "4003:1", "4004:1", "4005:0"},
                 1,
                 "恢复原文件成功。",
                 [](UpdatePassBranch&, const fs::path& install, CRecordingWork&) {
                   EXPECT_EQ(IniValue(install / "config" / "liveupdatecfg_ex.ini", "INSTALLFINISH_FLAG"), "-1");
                 }},
        PassCase{"ClientsThatCannotBeLockedLeaveThePackagesForTheNextStart",
                 1,
                 [](UpdatePassBranch&, const fs::path& install, CRecordingWork&) {
                   // The updater's copy cannot be put where the lock makes it.
                   fs::create_directories(install / "update" / "orbapp.exe.update" / "in the way");
                 },
                 false,
                 1,
                 {"4000:1", "4001:1", "4002:1", "4003:1", "4004:1", "4005:0"},
                 1,
                 "权限不足，重命名失败！",
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork&) {
                   // Each failed try is followed by a 1500 ms sleep on the fast clock, so three
                   // tries add 4500 ms.
                   EXPECT_EQ(t.Clock().now - 1000, 3 * 1500u) << "three tries, each followed by its wait";
                 }},
        PassCase{"FolderThatTakesNoFilesEndsBeforeStaging", 1,
                 [](UpdatePassBranch&, const fs::path& install, CRecordingWork&) {
                   // With a folder standing at this path, the run ends after kDownloaded with flag
                   // 1 and m_bNoWriteRight set.
                   fs::create_directories(install / "ferrowin_sys.exe");  // no file can be written there
                 },
                 false, 1, kDownloaded, 1, "系统权限不足。",
                 [](UpdatePassBranch&, const fs::path&, CRecordingWork& work) { EXPECT_TRUE(work.m_bNoWriteRight); }},
        PassCase{"SessionEndingAfterStagingKeepsWhatWasStaged",
                 1,
                 [](UpdatePassBranch&, const fs::path&, CRecordingWork& work) {
                   // Sets session-ending on the status that closes staging. Step 4004 is then the
                   // last one, and the staged files stay in the update folder.
                   work.m_onStatus = [&work](const std::string& status) {
                     if (status == "解压升级文件 完成！") work.m_opFile.m_bSessionEnding = true;
                   };
                 },
                 false,
                 1,
                 {"4000:1", "4001:1", "4002:1", "4003:1", "4004:1"},
                 1,
                 "电脑注销，取消升级。",
                 [](UpdatePassBranch& t, const fs::path& install, CRecordingWork&) {
                   EXPECT_FALSE(t.UpdateFolderEmpty(install));
                 }},
        PassCase{"SilentBesideTheClientKeepsThePackagesForTheNextStart", 1,
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork& work) {
                   // The pid 4242 is set on the work only; the test starts no process for it.
                   // Together with m_bHidden, it makes the pass run silently beside a client.
                   work.m_nClientPid = work.m_nOrigClientPid = 4242;
                   work.m_bHidden = true;
                   // The window's watch sees the client end ten seconds on.
                   t.Clock().onSleep = [&work](DWORD elapsed) {
                     // From 10000 ms of fast time on, the client counts as ended, which lets the
                     // run's wait for the client finish.
                     if (elapsed >= 10000) work.m_nClientPid = 0;
                   };
                 },
                 true, 1, kDownloaded, 1, "文件已下载好，下次启动升级。",
                 [](UpdatePassBranch& t, const fs::path& install, CRecordingWork& work) {
                   // The downloaded packages stay in the update folder for the next start, and the
                   // client was told once.
                   EXPECT_FALSE(t.UpdateFolderEmpty(install));
                   EXPECT_EQ(work.m_downFinished, 1);
                   EXPECT_TRUE(work.Showed("等待客户端退出..."));
                 }},
        PassCase{"HiddenPassWithNothingWaitsForTheNextPassUntilTheClientEnds",
                 3,
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork& work) {
                   work.m_nClientPid = work.m_nOrigClientPid = 4242;
                   work.m_bHidden = true;
                   // Two intervals of 20 minutes pass, then the client ends.
                   t.Clock().onSleep = [&work](DWORD elapsed) {
                     // 2 * 1200 * 1000 + 5000 = 2405000 ms, which is two 20-minute intervals plus
                     // 5 seconds. The pid therefore stays set through the three passes the check
                     // expects.
                     if (elapsed >= 2 * 1200 * 1000 + 5000) work.m_nClientPid = 0;
                   };
                 },
                 true,
                 0,
                 {"4000:1", "4001:1", "4002:1"},
                 3,
                 "无需升级。clientProcessId=0或者非静默，不进行等待。",
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork&) {
                   // One list fetch per pass, and the first-pass announcement has been used up.
                   EXPECT_EQ(t.Lists().size(), 3u) << "three passes";
                   EXPECT_FALSE(g_bAnnounceFirstPass);
                 }},
        PassCase{"ForcedUpgradeIsAnnouncedOnTheFirstHiddenPassAndInstalls", 1,
                 [](UpdatePassBranch&, const fs::path&, CRecordingWork& work) {
                   work.m_nClientPid = work.m_nOrigClientPid = 4242;
                   work.m_bHidden = true;
                   // With a client, a hidden run and a forced upgrade, the pass announces a
                   // restart with 2 and then installs in full.
                   work.m_bForceUpgrade = true;
                 },
                 true, 0, kInstalled, 3, "升级更新，完成!  ",
                 [](UpdatePassBranch&, const fs::path&, CRecordingWork& work) {
                   EXPECT_EQ(work.m_forced, std::vector<int>{2});
                   EXPECT_FALSE(work.m_bForceAnnounced) << "cleared by the install";
                 }},
        PassCase{"RefusedPermissionWaitsForANextPassThatAShownRunNeverHas",
                 1,
                 [](UpdatePassBranch& t, const fs::path& install, CRecordingWork& work) {
                   // Writes an owner id and a server answer with canUpgrade false. With update
                   // control on and the server as the upgrade URL, the run ends after 4000 without
                   // fetching the list.
                   testsupport::WriteFile(install / "USEROWNERID.ini", "[config]\r\nownerId={0A1B-2C3D}\r\n");
                   testsupport::WriteFile(t.Server().DataDir() + "/api/User/PcUpgrade.json",
                                          R"({"Status":1,"Data":{"canUpgrade":false,"info":{"appKey":"orbapp",)"
                                          R"("versionName":"3.0.0","line":"release"}}})");
                   work.m_opFile.m_bUpdateControl = true;
                   work.m_opFile.m_strSystemUpgradeUrl = win32::Utf8ToWide(t.Server().Url(""));
                 },
                 true,
                 0,
                 {"4000:1"},
                 1,
                 "无需升级。clientProcessId=0或者非静默，不进行等待。",
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork&) { EXPECT_TRUE(t.Lists().empty()); }},
        PassCase{"InterruptedInstallIsRolledBackAndTheRunEnds",
                 1,
                 [](UpdatePassBranch&, const fs::path& install, CRecordingWork&) {
                   // A kill while the library was being replaced: its backup and the record remain.
                   const fs::path library = install / "SampleKit.dll";
                   // The backup, the half-written library, the record naming it and the
                   // NeedInstall flag reproduce the kill. The row expects no steps, no list fetch
                   // and the version 1 files, so the backup must be put back.
                   fs::copy_file(library, install / "SampleKit.dll.oldbak");
                   testsupport::WriteFile(library, "half of a new library");
                   testsupport::WriteFile(install / "update" / "ferrowin.rcd",
                                          FormatRcdLine(true, win32::Utf8ToWide(library.string())));
                   WriteLiveUpdateFlag(win32::Utf8ToWide(install.string()), UpdateFlag_NeedInstall);
                 },
                 true,
                 0,
                 {},
                 1,
                 "恢复原文件成功。",
                 [](UpdatePassBranch& t, const fs::path&, CRecordingWork&) { EXPECT_TRUE(t.Lists().empty()); }},
        PassCase{"InstallingFlagAtTheStartDropsTheRecordAndWritesOnlyTheEnd", 1,
                 [](UpdatePassBranch&, const fs::path& install, CRecordingWork& work) {
                   // An Installing flag with a record that must not be used. The hook checks on
                   // each status that the flag stays Installing until the install's start status
                   // appears.
                   testsupport::WriteFile(install / "update" / "ferrowin.rcd", "a record that cannot be trusted");
                   WriteLiveUpdateFlag(win32::Utf8ToWide(install.string()), UpdateFlag_Installing);
                   // Held through a shared pointer because the hook is a non-mutable lambda copied
                   // into m_onStatus, and such a lambda could not change a bool captured by value.
                   auto installing = std::make_shared<bool>(false);
                   work.m_onStatus = [install, installing](const std::string& status) {
                     if (status == "升级更新，开始...") *installing = true;
                     if (!*installing) {
                       EXPECT_EQ(UpdatePassBranch::Flag(install), UpdateFlag_Installing)
                           << "written only by the install";
                     }
                   };
                 },
                 true, 0, kInstalled, 3, "升级更新，完成!  "}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

}  // namespace
