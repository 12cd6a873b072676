// The crash reporter's set-up and handlers: the files every report attaches (in the test
// process), what the real programs configure for each action text, and a real crash of orbapp
// with a client file missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "CrashReporting.h"
#include "ShellTestSupport.h"
#include "shells/tests/ShellProbeMessages.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

TEST(ShellCrashFiles, OrbAppAttachesItsLogsBelowDotFreeFoldersAndTheFixedNamesOnceInOneOrder) {
  testsupport::CTempFolder folder;
  folder.Write("Logs/Runtime.log", "x");  // also a fixed name: attached once
  folder.Write("Logs/2026/12/old.log", "x");
  folder.Write("Logs/.cache/skip.log", "x");
  folder.Write("Logs/.hidden.log", "x");
  const std::wstring dir = folder.Wide();
  std::set<std::wstring> orbapp = CollectCrashAttachments(SHELL_ORBAPP, dir);
  EXPECT_EQ(orbapp.size(), 17u + 2u);  // the fixed names and the two files not among them
  EXPECT_TRUE(orbapp.count(dir + L"\\Logs\\2026\\12\\old.log") || orbapp.count(dir + L"/Logs/2026/12/old.log"));
  EXPECT_TRUE(orbapp.count(dir + L"\\Logs\\.hidden.log") || orbapp.count(dir + L"/Logs/.hidden.log"));
  for (const std::wstring& path : orbapp) EXPECT_EQ(path.find(L".cache"), std::wstring::npos);
  EXPECT_TRUE(orbapp.count(dir + L"\\config\\User\\lastuser.ini"));
  // dealhost walks nothing: its fixed names only.
  std::set<std::wstring> dealhost = CollectCrashAttachments(SHELL_DEALHOST, dir);
  EXPECT_EQ(dealhost.size(), 11u);
  EXPECT_TRUE(dealhost.count(dir + L"\\Logs\\RuntimeTrade.log"));
  EXPECT_FALSE(dealhost.count(dir + L"\\Logs\\Runtime.log"));
}

std::string AppConfigWithOperation(const CShellInstallation& installation, const std::string& operation) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <app>\n    <name>青川终端</name>\n"
         "    <object_name>" +
         installation.ObjectName() +
         "</object_name>\n"
         "    <bugtrap_operation>" +
         operation + "</bugtrap_operation>\n  </app>\n</root>\n";
}

TEST(ShellCrashSetUp, TheActionTextChoosesSendShowOrSaveExactly) {
  struct Case {
    const char* program;
    const char* operation;
    const char* remote;  // config\RemoteConfig.ini's address, "" for none
    int activity;
    std::string server;  // "" when no server is set
    bool folder;         // the report folder is set
  } cases[] = {
      {"orbapp.exe", "send", "", 4, "http://127.0.0.1:1080/BugTrap/RequestHandler.aspx", false},
      {"orbapp.exe", "save", "", 2, "", true},
      {"orbapp.exe", "showui", "", 1, "", false},
      {"orbapp.exe", "Save", "", 4, "http://127.0.0.1:1080/BugTrap/RequestHandler.aspx", false},
      {"orbapp.exe", "", "", 4, "http://127.0.0.1:1080/BugTrap/RequestHandler.aspx", false},
      {"dealhost.exe", "send", "http://127.0.0.1:8088/report", 4, "http://127.0.0.1:8088/report", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " \"" + c.operation + "\"");
    CShellInstallation installation(c.program);
    const std::string config = std::string(c.program) == "orbapp.exe" ? "config" : "tradeConfig";
    installation.PutFile(config + "/app_cfg.xml", AppConfigWithOperation(installation, c.operation));
    if (*c.remote)
      installation.PutFile(config + "/RemoteConfig.ini",
                           std::string("[BugTrapRemoteConfig]\r\nurl=") + c.remote + "\r\n");
    CShellRun run(installation);
    ASSERT_TRUE(run.WaitForProbe());
    ASSERT_EQ(run.CloseWithWinPost(), 0);
    EXPECT_EQ(run.Wait(), 0);

    ASSERT_EQ(installation.Calls("BT_SetAppName").size(), 1u);
    EXPECT_EQ(installation.Calls("BT_SetAppName")[0]["args"]["appName"].asString(), "青川终端");
    EXPECT_EQ(installation.Calls("BT_SetFlags")[0]["args"]["flags"].asInt(), 7);
    EXPECT_EQ(installation.Calls("BT_SetSupportURL").size(), 1u);
    EXPECT_EQ(installation.Calls("BT_AddLogFile").size() >= (config == "config" ? 17u : 11u), true);
    EXPECT_EQ(installation.Calls("BT_SetPreErrHandler").size(), 1u);
    EXPECT_EQ(installation.Calls("BT_SetPostErrHandler").size(), config == "config" ? 1u : 0u);
    EXPECT_EQ(installation.Calls("BT_InstallSehFilter").size(), 1u);
    ASSERT_EQ(installation.Calls("BT_SetActivityType").size(), 1u);
    EXPECT_EQ(installation.Calls("BT_SetActivityType")[0]["args"]["activity"].asInt(), c.activity);
    std::vector<Json::Value> servers = installation.Calls("BT_SetSupportServer");
    ASSERT_EQ(servers.size(), c.server.empty() ? 0u : 1u);
    if (!c.server.empty()) {
      EXPECT_EQ(servers[0]["args"]["server"].asString(), c.server);
      EXPECT_EQ(servers[0]["args"]["port"].asInt(), 9999);
    }
    std::vector<Json::Value> folders = installation.Calls("BT_SetReportFilePath");
    ASSERT_EQ(folders.size(), c.folder ? 1u : 0u);
    if (c.folder) {
      EXPECT_EQ(folders[0]["args"]["folder"].asString(), installation.Path("crash"));
    }
  }
}

// The report's own text, once it is whole (its last section is the backtrace).
std::string ReportText(const CShellInstallation& installation) {
  if (!fs::exists(installation.Path("crash"))) return "";
  for (const auto& entry : fs::recursive_directory_iterator(installation.Path("crash")))
    if (entry.path().filename() == "report.txt") return testsupport::ReadFile(entry.path());
  return "";
}

// A crash where a handler that locks or allocates would hang, or where no stack is left to run
// it on: each still leaves its report and removes Update.ini, within the 2 s the reporter is
// given here (past them it ends the process without either). What needs the outside libraries
// waits for the next start.
TEST(ShellCrash, ACrashAnywhereWithAClientFileMissingLeavesAReportAndTheNextStartHandsOver) {
  struct Case {
    const char* where;
    int hook;  // 0: a fault sent from outside
  } cases[] = {{"a fault", 0},
               {"inside malloc", kCrashInAllocator},
               {"under LogKit's lock", kCrashUnderLogLock},
               {"a stack overflow off the UI thread", kCrashStackOverflowOffUiThread}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    CShellInstallation installation("orbapp.exe");
    installation.PutFile("orb7_filelist.lst", "orbapp.exe\r\nferrowin.exe\r\nres\\gone.bmp\r\n");
    installation.Write("script", "IDCANCEL\n");  // the repair question: go on
    fs::copy_file(std::string(SUITE_TEST_BIN_DIR) + "/shell_crash_hooks.so", installation.Path("shell_crash_hooks.so"));
    CShellRun run(
        installation, true,
        {{"LD_PRELOAD", installation.Path("shell_probe.so") + " " + installation.Path("shell_crash_hooks.so")},
         {"CRASHREPORTER_TIME_LIMIT", "2"}});
    ASSERT_TRUE(run.WaitForProbe());
    if (c.hook) ASSERT_TRUE(run.PostToProbe(kProbeCrash, c.hook));
    else ASSERT_EQ(kill(run.Pid(), SIGSEGV), 0);
    run.Wait();
    EXPECT_EQ(run.Signal(), SIGSEGV);

    if (fs::exists(installation.Path("Update.ini"))) {
      ADD_FAILURE() << "Update.ini is still there";
      continue;  // the next start would run to a frame
    }
    EXPECT_NE(ReportText(installation).find("backtrace:"), std::string::npos);
    std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
    EXPECT_TRUE(InOrder(lines, {"[IsNeedRepair] Repair dir=[" + installation.Path() + "\\]!",
                                "出现异常需要修复:文件" + installation.Path() + "\\res\\gone.bmp不存在!",
                                "出现异常需要修复，删除update.ini", "bugtrap 生成crash文件，check is need probe?"}));
    // finfo.txt, as MiscKit writes it, from the handler's child.
    const std::string fileList = installation.Path("finfo.txt");
    EXPECT_TRUE(testsupport::WaitUntil([&] {
      return fs::exists(fileList) && testsupport::ReadFile(fileList).find("gone.bmp\t\n") != std::string::npos;
    }));
    EXPECT_NE(testsupport::ReadFile(fileList).find("\\orbapp.exe\t"), std::string::npos);
    EXPECT_EQ(installation.Calls("MonitorProbeCrash").size(), 0u);

    // The lock went with the crash: a new start runs at once, asks the crash probe the
    // handler left to it, and hands over to the updater.
    CShellRun next(installation, false);
    EXPECT_EQ(next.Wait(), 0);
    std::vector<std::string> second = Texts(installation.Log(), "COrbAppApp");
    EXPECT_TRUE(Contains(second, "Update.ini isn't exist, run ferrowin to update "));
    EXPECT_FALSE(Contains(second, "app is AlreadyRunning,current App::InitInstance will be then exit"));
    EXPECT_EQ(installation.Calls("MonitorProbeCrash").size(), 1u);
    EXPECT_FALSE(fs::exists(installation.Path("CrashFollowUp.txt")));
  }
}

// The handler writes its lines into the runtime log as LogKit does: a FIFO there, which
// nobody reads, would hold it at the open until the reporter's time ran out.
TEST(ShellCrash, AFifoInPlaceOfTheRuntimeLogHoldsNeitherTheShellNorItsCrashHandler) {
  CShellInstallation installation("orbapp.exe");
  installation.PutFile("orb7_filelist.lst", "orbapp.exe\r\nferrowin.exe\r\nres\\gone.bmp\r\n");
  installation.Write("script", "IDCANCEL\n");  // the repair question: go on
  fs::create_directories(installation.Path("Logs"));
  ASSERT_EQ(mkfifo(installation.RuntimeLog().c_str(), 0644), 0);
  CShellRun run(installation, true, {{"CRASHREPORTER_TIME_LIMIT", "2"}});
  ASSERT_TRUE(run.WaitForProbe());
  ASSERT_EQ(kill(run.Pid(), SIGSEGV), 0);
  run.Wait();
  EXPECT_EQ(run.Signal(), SIGSEGV);

  EXPECT_FALSE(fs::exists(installation.Path("Update.ini")));
  EXPECT_NE(ReportText(installation).find("backtrace:"), std::string::npos);
  EXPECT_EQ(fs::status(installation.RuntimeLog()).type(), fs::file_type::fifo);
}

}  // namespace
