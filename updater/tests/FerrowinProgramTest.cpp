// The updater program itself, run on the offscreen platform in temporary installations,
// beside sample client processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>

#include "testsupport/SampleInstallation.h"
#include "testsupport/UserOfNoAccount.h"
#include "FerrowinFixture.h"

using namespace ferrowintest;
using std::chrono::seconds;

namespace {

class FerrowinProgram : public ::testing::Test {
 protected:
  fs::path Updater(const CSampleInstall& install) const { return install / "ferrowin.exe"; }
  CProcess StartUpdater(const CSampleInstall& install, const std::vector<std::string>& args = {}) {
    return CProcess(Updater(install), args, HeadlessEnv(m_temp.Path()));
  }
  static CProcess StartClient(const CSampleInstall& install) { return StartClientIn(install.Folder()); }
  // The sample client in any folder; returns once its window is open.
  static CProcess StartClientIn(const fs::path& folder) {
    CProcess client(folder / "orbapp.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
    const std::string opened = "window " + std::to_string(client.Pid());
    EXPECT_TRUE(WaitUntil([&] {
      std::error_code ec;
      return fs::exists(folder / "client-events.log", ec) &&
             Contains(testsupport::ReadFile(folder / "client-events.log"), opened);
    }));
    return client;
  }
  static std::string ClientSwitches(pid_t pid, const std::string& exe = "orbapp.exe") {
    return "/parentpid:" + std::to_string(pid) + ";/parentexename:" + exe + ";";
  }
  // Ends the clients the updater started.
  static void EndStartedClients(const CSampleInstall& install) {
    for (pid_t pid : install.ClientPids("started")) KillProcess(pid);
  }

  testsupport::CTempFolder m_temp;
};

TEST_F(FerrowinProgram, StopMarkerEndsTheUpdaterBeforeAnythingElse) {
  CSampleInstall install(m_temp / "inst");
  testsupport::WriteFile(install / "config" / "ForbidUpdate.txt", "");
  fs::create_directories(install / "update");
  testsupport::WriteFile(install / "update" / "pack.zip", "zip");
  CProcess updater = StartUpdater(install);
  EXPECT_EQ(updater.Wait(), 0);
  const std::string log = install.Log();
  EXPECT_TRUE(Contains(log, "存在禁用升级文件:")) << log;
  EXPECT_FALSE(Contains(log, "检测更新")) << log;
  EXPECT_TRUE(fs::exists(install / "update" / "pack.zip"));
  EXPECT_TRUE(install.ClientPids("started").empty());
}

TEST_F(FerrowinProgram, ShownRunWithNothingToInstallStartsTheClientAndEnds) {
  CSampleInstall install(m_temp / "inst");
  CProcess updater = StartUpdater(install);
  EXPECT_EQ(updater.Wait(), 0);
  const std::string log = install.Log();
  EXPECT_TRUE(Contains(log, "客户端进程ID == 0，非静默升级")) << log;
  EXPECT_TRUE(Contains(log, "无需升级。")) << log;
  EXPECT_TRUE(Contains(log, "成功启动客户端:")) << log;
  EXPECT_TRUE(Contains(log, "升级程序退出")) << log;
  EXPECT_TRUE(WaitUntil([&] { return install.ClientPids("started").size() == 1; }));
  EndStartedClients(install);
}

// Named objects need a private runtime folder; for a user who has none (its names in the temp
// folders taken by another user first, no usable home), the updater says so and ends, instead
// of taking itself for a second updater.
TEST_F(FerrowinProgram, NoPrivateRuntimeFolderIsReportedNotTakenForASecondUpdater) {
  if (!testsupport::CUserOfNoAccount::Possible()) GTEST_SKIP() << "needs root and setpriv to run as another user";
  CSampleInstall install(m_temp / "inst");
  testsupport::CUserOfNoAccount user;
  ASSERT_TRUE(user.TakeTempRuntimeName());
  for (const fs::path& folder : {m_temp.Path(), install.Folder(), install / "Logs"})
    if (fs::exists(folder)) user.Give(folder.string());
  std::map<std::string, std::string> env = HeadlessEnv(m_temp.Path());
  for (const auto& [name, value] : testsupport::CUserOfNoAccount::NoFolderVariables()) env[name] = value;
  CProcess updater(user.Setpriv(), user.Arguments(Updater(install).string()), env);
  EXPECT_EQ(updater.Wait(), 0);
  const std::string log = install.Log();
  EXPECT_TRUE(Contains(log, "创建升级实例互斥量失败,GetLastError=5,")) << log;
  EXPECT_FALSE(Contains(log, "重复进程退出")) << log;
  EXPECT_TRUE(install.ClientPids("started").empty());
}

TEST_F(FerrowinProgram, SilentUpdaterLivesAsLongAsItsClient) {
  CSampleInstall install(m_temp / "inst");
  CProcess client = StartClient(install);
  CProcess updater = StartUpdater(install, {ClientSwitches(client.Pid())});
  // The first pass has found nothing and the updater waits beside the client.
  ASSERT_TRUE(WaitUntil([&] { return Contains(install.Log(), "等候下次查询..."); })) << install.Log();
  EXPECT_TRUE(Contains(install.Log(), "客户端进程ID != 0，静默升级"));
  EXPECT_TRUE(updater.Running());
  client.Kill();
  EXPECT_EQ(updater.Wait(), 0);
  const std::string log = install.Log();
  EXPECT_TRUE(Contains(log, "升级界面隐藏，不启动客户端")) << log;
  EXPECT_EQ(install.ClientPids("started").size(), 1u);  // only the one the test started
}

TEST_F(FerrowinProgram, SecondUpdaterActivatesTheSilentOneOnlyWhenTheUserStartedIt) {
  CSampleInstall install(m_temp / "inst");
  CProcess client = StartClient(install);
  CProcess first = StartUpdater(install, {ClientSwitches(client.Pid())});
  ASSERT_TRUE(WaitUntil([&] { return Contains(install.Log(), "等候下次查询..."); })) << install.Log();

  // Started by another client: it ends without touching the first.
  CProcess byClient = StartUpdater(install, {ClientSwitches(client.Pid())});
  EXPECT_EQ(byClient.Wait(), 0);
  EXPECT_TRUE(Contains(install.Log(), "重复进程退出"));
  EXPECT_FALSE(Contains(install.Log(), "显示前一个进程的升级界面"));
  EXPECT_TRUE(first.Running());

  // Started by the user: the first window comes back (9999), its run ends at once in shown
  // mode and it starts the client; the second ends.
  CProcess byUser = StartUpdater(install);
  EXPECT_EQ(byUser.Wait(), 0);
  EXPECT_TRUE(Contains(install.Log(), "显示前一个进程的升级界面")) << install.Log();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_TRUE(client.Running());
  EXPECT_TRUE(WaitUntil([&] { return install.ClientPids("started").size() == 2; })) << install.ClientEvents();
  EndStartedClients(install);
}

TEST_F(FerrowinProgram, ReplaceCopiesItselfOverAPathWithBlanksAndRestartsWithAuto) {
  CSampleInstall install(m_temp / "inst with blanks");
  testsupport::WriteFile(install / "ferrowin.exe", "old updater");
  fs::permissions(install / "ferrowin.exe", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(install / "update");
  testsupport::WriteFile(install / "update" / "pack.zip", "zip");
  fs::create_directories(m_temp / "new");
  fs::copy_file(fs::path(SUITE_BIN_DIR) / "ferrowin.exe", m_temp / "new" / "ferrowin.exe");

  // One argument holding a path with blanks; the program sees it quoted on its command line.
  CProcess replacer(m_temp / "new" / "ferrowin.exe", {"/replace:" + (install / "ferrowin.exe").string()},
                    HeadlessEnv(m_temp.Path()));
  EXPECT_EQ(replacer.Wait(), 0);
  EXPECT_TRUE(Contains(testsupport::ReadFile(m_temp / "new" / "Logs" / "ferrowin.log"), "替换进程退出"));
  EXPECT_TRUE(testsupport::ReadFile(install / "ferrowin.exe") ==
              testsupport::ReadFile(m_temp / "new" / "ferrowin.exe"));
  EXPECT_FALSE(fs::exists(install / "ferrowin.exe.newbak"));
  EXPECT_FALSE(fs::exists(install / "ferrowin.exe.oldbak"));

  // The restarted updater clears the update folder, runs and starts the client.
  ASSERT_TRUE(WaitUntil([&] { return Contains(install.Log(), "升级程序退出"); })) << install.Log();
  EXPECT_TRUE(Contains(install.Log(), "检测到参数auto")) << install.Log();
  EXPECT_FALSE(fs::exists(install / "update" / "pack.zip"));
  EXPECT_TRUE(WaitUntil([&] { return install.ClientPids("started").size() == 1; }));
  EndStartedClients(install);
}

TEST_F(FerrowinProgram, Auto2ClearsTheUpdateFolderAndEndsEvenBesideAClient) {
  CSampleInstall install(m_temp / "inst");
  CProcess client = StartClient(install);
  fs::create_directories(install / "update" / "unzip");
  testsupport::WriteFile(install / "update" / "pack.zip", "zip");
  testsupport::WriteFile(install / "update" / "unzip" / "a.dll", "dll");
  CProcess updater = StartUpdater(install, {ClientSwitches(client.Pid()), "/auto2"});
  EXPECT_EQ(updater.Wait(), 0);
  const std::string log = install.Log();
  EXPECT_TRUE(Contains(log, "检测到参数auto2")) << log;
  EXPECT_FALSE(Contains(log, "检测到参数auto\r")) << log;
  EXPECT_FALSE(Contains(log, "检测更新")) << log;
  EXPECT_FALSE(fs::exists(install / "update" / "pack.zip"));
  EXPECT_FALSE(fs::exists(install / "update" / "unzip" / "a.dll"));
  EXPECT_TRUE(client.Running());
}

// With an install pending (LIVEUPDATE_FLAG 1) the updater ends the client that started it;
// in a trade-only installation it ends it by process id, which the command line gives.
TEST_F(FerrowinProgram, PendingInstallEndsOnlyTheInstallationsOwnClient) {
  struct Case {
    const char* name;
    bool ownClient;       // the process is the installation's BIN_FILE
    const char* exeName;  // the "/parentexename:" value
  };
  const Case cases[] = {
      {"own client", true, "orbapp.exe"},
      {"foreign process", false, "orbapp.exe"},
      {"foreign process, path as exe name", false, "../other/orbapp.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::CTempFolder temp;
    InstallOptions options;
    options.tradeBinFile = "";
    options.liveUpdateFlag = 1;
    CSampleInstall install(temp / "inst", options);
    // A process that is no installation's client: the sample program in a plain folder.
    fs::create_directories(temp / "other");
    fs::copy_file(testsupport::SampleClientPath(), temp / "other" / "orbapp.exe");
    CProcess client = c.ownClient ? StartClient(install) : StartClientIn(temp / "other");
    CProcess updater(install / "ferrowin.exe", {ClientSwitches(client.Pid(), c.exeName)}, HeadlessEnv(temp.Path()));
    EXPECT_EQ(updater.Wait(), 0);
    const std::string log = install.Log();
    EXPECT_TRUE(Contains(log, "需要升级，关闭客户端")) << log;
    if (c.ownClient) {
      EXPECT_TRUE(WaitUntil([&] { return !client.Running(); }));
    } else {
      EXPECT_TRUE(client.Running());
      EXPECT_TRUE(Contains(log, "不关闭它也不采用它的目录")) << log;
      EXPECT_FALSE(Contains(log, "修改为")) << log;
      EXPECT_FALSE(fs::exists(temp / "other" / "Logs"));
    }
    // The run finds nothing left to install (the list holds the installed version), settles
    // the pending flag and starts the installation's client.
    EXPECT_TRUE(WaitUntil([&] { return install.ClientPids("started").size() == (c.ownClient ? 2u : 1u); }));
    EXPECT_TRUE(Contains(install.Log(), "无需升级。")) << install.Log();
    EndStartedClients(install);
  }
}

}  // namespace

namespace {

// Files missing by the client file list: the user is asked whether to repair; OK writes a
// full update and starts a new updater with "/auto", which asks again (no answer: Cancel).
TEST_F(FerrowinProgram, MissingClientFilesOfferARepair) {
  struct Case {
    const char* answer;
    bool repaired;
  };
  for (const Case& c : {Case{"IDCANCEL", false}, Case{"IDOK", true}}) {
    SCOPED_TRACE(c.answer);
    testsupport::CTempFolder temp;
    CSampleInstall install(temp / "inst");
    testsupport::WriteFile(install / "orb7_filelist.lst", "orbapp.exe\r\nres\\skin.png\r\n");
    testsupport::WriteFile(temp / "boxes.txt", std::string(c.answer) + "\n");
    CProcess updater(install / "ferrowin.exe", {}, HeadlessEnv(temp.Path()));
    EXPECT_EQ(updater.Wait(), 0);
    // The restarted updater, when there is one, ends after its own question.
    ASSERT_TRUE(WaitUntil([&] {
      std::error_code ec;
      if (!fs::exists(temp / "boxes.jsonl", ec)) return false;
      const std::string boxes = testsupport::ReadFile(temp / "boxes.jsonl");
      return std::count(boxes.begin(), boxes.end(), '\n') == (c.repaired ? 2 : 1);
    }));
    ASSERT_TRUE(WaitUntil([&] {
      const std::string log = install.Log();
      size_t starts = 0;
      for (size_t at = log.find("升级程序启动"); at != std::string::npos; at = log.find("升级程序启动", at + 1))
        ++starts;
      size_t ends = 0;
      for (size_t at = log.find("升级程序退出"); at != std::string::npos; at = log.find("升级程序退出", at + 1)) ++ends;
      return ends == starts;
    }));
    const std::string log = install.Log();
    const std::string boxes = testsupport::ReadFile(temp / "boxes.jsonl");
    EXPECT_TRUE(Contains(boxes, "客户端缺失文件，是否修复？")) << boxes;
    EXPECT_EQ(Contains(log, "客户端缺失文件，需全量升级。"), c.repaired) << log;
    EXPECT_EQ(Contains(log, "检测到参数auto"), c.repaired) << log;
    // The restarted updater's run takes the installation for a full update.
    EXPECT_EQ(Contains(log, "需全量升级"), c.repaired) << log;
    EXPECT_TRUE(install.ClientPids("started").empty());  // never started while files are missing
  }
}

}  // namespace
