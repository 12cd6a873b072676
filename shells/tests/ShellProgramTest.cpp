// The real orbapp.exe and dealhost.exe in temporary installations with the stand-ins,
// offscreen, message boxes answered from a script: the start-up road and its ends, the exit,
// a second instance, the updater's mutex, the environment's start, the Qt allowance, the
// start records.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ShellTestSupport.h"
#include "shells/tests/ShellProbeMessages.h"
#include "testsupport/UserOfNoAccount.h"
#include "testsupport/WaitUntil.h"
#include "mutexnames/MutexNames.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// clang-format off
const std::vector<std::string> kOrbAppRoad = {
    "--------程序启动--------", "CreateMutex Start", "CreateMutex End", "UpdatingMutex Check Start",
    "UpdatingMutex Check End", "CWinApp::InitInstance", "Cef Initialize", "AfxOleInit", "InitGlobal",
    "CNotifyLoader::Init", "GdiplusStartup", "bugtrap start", "bugtrap end", "AfxEnableControlContainer Start",
    "QtModule begin!", "QtModule end!", "Create CMultiDocTemplate", "Create CMainFrame",
    "CMainFrame::InitEnvironment", "CMainFrame::InitEnvironment Success", "EndReadyDlg Successed",
    "App::InitInstance Successed", "CreateKWCExe begin!", "CreateKWCExe end!"};
// clang-format on

// clang-format off
const std::vector<std::string> kDealHostRoad = {
    "--------程序启动--------", "CreateMutex Start", "CreateMutex End", "UpdatingMutex Check Start",
    "UpdatingMutex Check End", "CWinApp::InitInstance", "Cef Initialize", "AfxOleInit", "InitGlobal",
    "GdiplusStartup", "bugtrap start", "bugtrap end", "AfxEnableControlContainer Start", "Create CMultiDocTemplate",
    "Create CMainFrame", "CMainFrame::InitEnvironment", "CMainFrame::InitEnvironment Success",
    "EndReadyDlg Successed", "App::InitInstance Successed", "CreateKWCExe begin!", "CreateKWCExe end!"};
// clang-format on

const std::vector<std::string> kExitLines = {"COrbAppApp::ExitInstance begin", "COrbAppApp::ExitInstance end",
                                             "--------程序退出完成--------", "~COrbAppApp"};

std::string UpdatingMutexName(const CShellInstallation& installation) {
  return win32::WideToUtf8(BuildUpdatingMutexNameForDir(win32::Utf8ToWide(installation.Path())));
}

// Runs a shell to its end (a start that ends by itself); its exit code.
int RunToEnd(const CShellInstallation& installation, const std::map<std::string, std::string>& env = {}) {
  CShellRun run(installation, false, env);
  int code = run.Wait();
  EXPECT_EQ(run.Signal(), 0);
  return code;
}

TEST(ShellRoad, OrbAppStartsItsFrameAndEndsInOrderOnAPostedClose) {
  CShellInstallation installation("orbapp.exe");
  installation.PutFile("config/channel", "渠道A");
  CShellRun run(installation);
  ASSERT_TRUE(run.WaitForProbe());
  Json::Value state = run.Probe(kProbeState);
  EXPECT_TRUE(state["visible"].asBool());
  EXPECT_FALSE(state["iconic"].asBool());
  EXPECT_FALSE(state["splash"].asBool());  // closed at step 26
  // Asked for a repaint each time it was painted, the splash is painted again at the steps
  // after it was shown, not only once the start-up has ended.
  EXPECT_GE(state["splashPaints"].asInt(), 4);
  EXPECT_TRUE(state["sharedGl"].asBool());

  std::vector<std::string> road = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(road, kOrbAppRoad));
  EXPECT_TRUE(Contains(road, UpdatingMutexName(installation)));
  EXPECT_FALSE(Contains(road, "禁止加载Qt模块!"));
  // No browser core in this installation: the loader finds none, and the start goes on.
  EXPECT_TRUE(
      InOrder(Tagged(installation.Log()),
              {"[COrbAppApp] Cef Initialize", "[KWBrowserLoader] failed to load NewBrowserEngine*",
               "[KWBrowserLoader] failed to get InitializeBrowserEngine function*", "[COrbAppApp] AfxOleInit"}));
  // The performance log: the banner and the system line.
  std::vector<std::string> perf = Texts(installation.Log("Logs/PerfDetect.log"), "PerfDetect");
  ASSERT_EQ(perf.size(), 2u);
  EXPECT_EQ(perf[0], "--------程序启动--------");
  EXPECT_EQ(perf[1].rfind("windows os:", 0), 0u);
  cpu_set_t processors;
  CPU_ZERO(&processors);
  ASSERT_EQ(sched_getaffinity(0, sizeof(processors), &processors), 0);
  EXPECT_NE(perf[1].find(", cpu thread num:" + std::to_string(CPU_COUNT(&processors))), std::string::npos) << perf[1];
  // Calls and records of the road: DPI, Qt allowed and installed, the environment, the
  // start records.
  EXPECT_EQ(installation.Calls("QZDPI::SetDPIAware").size(), 1u);
  ASSERT_EQ(installation.Calls("QBridgeInterface::setQtModuleState").size(), 1u);
  EXPECT_TRUE(installation.Calls("QBridgeInterface::setQtModuleState")[0]["args"]["allowed"].asBool());
  EXPECT_EQ(installation.Calls("QBridgeInterface::installQtApp").size(), 1u);
  ASSERT_EQ(installation.Calls("CModuleLoaderManager::GetClassObject").size(), 1u);
  EXPECT_TRUE(installation.Calls("CModuleLoaderManager::GetClassObject")[0]["args"]["qtModuleAllowed"].asBool());
  EXPECT_TRUE(installation.Calls("CPaintManagerUI::SetResourcePath").empty());  // dealhost's skin only
  ASSERT_EQ(installation.MonitorRecords("MonitorActionRecord").size(), 1u);
  std::map<std::string, std::string> configs;
  for (const Json::Value& record : installation.MonitorRecords("MonitorConfigRecord"))
    configs[record["args"]["key"].asString()] = record["args"]["value"].asString();
  EXPECT_EQ(configs["SoftChannel"], "渠道A");
  EXPECT_EQ(configs["DownLoadRemoteConfigStatus"], "fail");
  EXPECT_EQ(configs["ClientHaveWriteRight"], "true");
  EXPECT_TRUE(installation.Transcript().empty());

  ASSERT_EQ(run.CloseWithWinPost(), 0);
  EXPECT_EQ(run.Wait(), 0);
  std::vector<std::string> all = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(
      all, {"CreateKWCExe end!", "COrbAppApp::ExitInstance begin", "COrbAppApp::ExitInstance recvmsgDlg Destroy",
            "COrbAppApp::ExitInstance end", "--------程序退出完成--------", "~COrbAppApp"}));
  EXPECT_EQ(all.back(), "~COrbAppApp");
  EXPECT_TRUE(InOrder(Tagged(installation.Log()), {"[COrbAppApp] COrbAppApp::ExitInstance recvmsgDlg Destroy",
                                                   "[KWBrowserLoader] failed to get ShutdownBrowserEngine function*",
                                                   "[COrbAppApp] COrbAppApp::ExitInstance end"}));
  EXPECT_EQ(Texts(installation.Log("Logs/PerfDetect.log"), "PerfDetect").back(), "--------程序退出完成--------");
  EXPECT_EQ(installation.Calls("ProcessEndRecord").size(), 1u);
  EXPECT_EQ(installation.Calls("IDialogFactory::ExitAllDialogs").size(), 1u);
  EXPECT_EQ(installation.Calls("CGlobalEnv::UninitGlobalEnv").size(), 1u);
}

TEST(ShellRoad, DealHostStartsInTheTradeConfigurationWithItsSkinAndASecondDealHostIsTurnedAway) {
  CShellInstallation installation("dealhost.exe");
  CShellRun run(installation);
  ASSERT_TRUE(run.WaitForProbe());
  EXPECT_TRUE(run.Probe(kProbeState)["visible"].asBool());
  std::vector<std::string> road = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(road, kDealHostRoad));
  EXPECT_FALSE(Contains(road, "CNotifyLoader::Init"));
  EXPECT_FALSE(Contains(road, "QtModule begin!"));
  EXPECT_FALSE(fs::exists(installation.Path("Logs/Runtime.log")) &&
               !Texts(installation.Log("Logs/Runtime.log"), "COrbAppApp").empty());
  ASSERT_EQ(installation.Calls("CPaintManagerUI::SetResourcePath").size(), 1u);
  EXPECT_EQ(installation.Calls("CPaintManagerUI::SetResourcePath")[0]["args"]["path"].asString(),
            installation.Path("DuilibSkin"));
  ASSERT_EQ(installation.Calls("CUIPaletteManager::SetSkinMode").size(), 1u);
  Json::Value mode = installation.Calls("CUIPaletteManager::SetSkinMode")[0]["args"];
  EXPECT_EQ(mode["mode"].asInt(), 1);
  EXPECT_FALSE(mode["repaint"].asBool());
  EXPECT_FALSE(mode["notify"].asBool());
  EXPECT_TRUE(installation.Calls("QBridgeInterface::setQtModuleState").empty());
  EXPECT_TRUE(installation.MonitorRecords("MonitorActionRecord").empty());

  // A second dealhost never looks for the first: it tells the user and ends.
  EXPECT_EQ(RunToEnd(installation), 0);
  std::vector<Json::Value> boxes = installation.Transcript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"].asString(), "您的终端仍在运行中，请稍后再试！");
  EXPECT_EQ(boxes[0]["caption"].asString(), installation.ObjectName());
  EXPECT_EQ(boxes[0]["type"].asInt(), 0x30);

  ASSERT_EQ(run.CloseWithWinPost(), 0);
  EXPECT_EQ(run.Wait(), 0);
  std::vector<std::string> all = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(all, {"CreateKWCExe end!", "COrbAppApp::ExitInstance begin", "COrbAppApp::ExitInstance end",
                            "--------程序退出完成--------", "~COrbAppApp"}));
  EXPECT_FALSE(Contains(all, "COrbAppApp::ExitInstance recvmsgDlg Destroy"));
  EXPECT_TRUE(installation.Calls("ProcessEndRecord").empty());
  EXPECT_TRUE(installation.Calls("IDialogFactory::ExitAllDialogs").empty());
  EXPECT_EQ(installation.Calls("CGlobalEnv::UninitGlobalEnv").size(), 1u);
}

TEST(ShellInstance, ASecondOrbAppBringsTheFirstForwardAndEndsWithoutABox) {
  CShellInstallation installation("orbapp.exe");
  CShellRun first(installation);
  ASSERT_TRUE(first.WaitForProbe());
  ASSERT_TRUE(first.Probe(kProbeMinimise)["iconic"].asBool());

  EXPECT_EQ(RunToEnd(installation), 0);
  std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(lines, {"app is AlreadyRunning,current App::InitInstance will be then exit",
                              "FindPreInstance != NULL，将上个窗口前置!", "COrbAppApp::ExitInstance begin"}));
  EXPECT_TRUE(installation.Transcript().empty());
  // The first one's activation window restores its frame.
  Json::Value state;
  testsupport::WaitUntil(
      [&] {
        state = first.Probe(kProbeState);
        return state.isNull() || !state["iconic"].asBool();
      },
      testsupport::kPatience, std::chrono::milliseconds(20));
  EXPECT_FALSE(state["iconic"].asBool());
  EXPECT_TRUE(state["visible"].asBool());
  ASSERT_EQ(first.CloseWithWinPost(), 0);
  EXPECT_EQ(first.Wait(), 0);
}

TEST(ShellInstance, AnOrbAppWhoseFirstHasNoActivationWindowYetTellsTheUser) {
  // The mutex held by a process without the activation window: a first orbapp before step 7,
  // or the data reset tool.
  CShellInstallation installation("orbapp.exe");
  HANDLE held = CreateMutexW(nullptr, TRUE, win32::Utf8ToWide(installation.ObjectName()).c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(RunToEnd(installation), 0);
  CloseHandle(held);
  std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(lines, {"CreateMutex Start", "app is AlreadyRunning,current App::InitInstance will be then exit",
                              "FindPreInstance == NULL，您的终端仍在运行中，请稍后再试!",
                              "COrbAppApp::ExitInstance begin", "COrbAppApp::ExitInstance end"}));
  EXPECT_FALSE(Contains(lines, "UpdatingMutex Check Start"));
  std::vector<Json::Value> boxes = installation.Transcript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"].asString(), "您的终端仍在运行中，请稍后再试！");
  EXPECT_EQ(boxes[0]["caption"].asString(), installation.ObjectName());
}

TEST(ShellInstance, WhileTheUpdaterHoldsUpdatingMutexBothShellsLeaveWithoutWindowOrBox) {
  for (const char* program : {"orbapp.exe", "dealhost.exe"}) {
    SCOPED_TRACE(program);
    CShellInstallation installation(program);
    std::string name = UpdatingMutexName(installation);
    HANDLE held = CreateMutexW(nullptr, TRUE, win32::Utf8ToWide(name).c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(RunToEnd(installation), 0);
    CloseHandle(held);
    std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
    EXPECT_TRUE(InOrder(
        lines, {"UpdatingMutex Check Start", name, "Ferrowin is Updating,current App::InitInstance will be then exit",
                "COrbAppApp::ExitInstance begin", "COrbAppApp::ExitInstance end", "~COrbAppApp"}));
    EXPECT_FALSE(Contains(lines, "UpdatingMutex Check End"));
    EXPECT_FALSE(Contains(lines, "COrbAppApp::ExitInstance recvmsgDlg Destroy"));  // no window was made
    EXPECT_TRUE(installation.Transcript().empty());
    // The shell took its instance mutex and gave it back: a new start is not turned away.
    HANDLE again = CreateMutexW(nullptr, TRUE, win32::Utf8ToWide(installation.ObjectName()).c_str());
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(again);
  }
}

// A user with no private folder for named objects anywhere (no runtime folder, the names in
// the temp folders taken by another user, no usable home): ClientInstanceMutex cannot be made,
// so nothing keeps a second client off the installation. Both shells say so in the log and to
// the user, and end their start before anything else.
TEST(ShellInstance, WithoutAFolderForNamedObjectsBothShellsTellTheUserAndEnd) {
  if (!testsupport::CUserOfNoAccount::Possible()) GTEST_SKIP() << "needs root and setpriv to run as another user";
  for (const char* program : {"orbapp.exe", "dealhost.exe"}) {
    SCOPED_TRACE(program);
    CShellInstallation installation(program);
    testsupport::CUserOfNoAccount user;
    ASSERT_TRUE(user.TakeTempRuntimeName());
    for (const std::string& folder : {installation.Native(), installation.Path(), installation.Native("user")})
      user.Give(folder);
    std::map<std::string, std::string> env = installation.Environment(false);
    for (const auto& [name, value] : testsupport::CUserOfNoAccount::NoFolderVariables()) env[name] = value;
    testsupport::CRunningProgram run(user.Setpriv(), user.Arguments(installation.Program()), env,
                                     installation.Native());
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(run.Signal(), 0);
    std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
    EXPECT_TRUE(InOrder(
        lines, {"CreateMutex Start", "CreateMutex Failed,GetLastError=5,current App::InitInstance will be then exit",
                "COrbAppApp::ExitInstance begin", "COrbAppApp::ExitInstance end", "~COrbAppApp"}));
    EXPECT_FALSE(Contains(lines, "CreateMutex End"));
    EXPECT_FALSE(Contains(lines, "UpdatingMutex Check Start"));
    EXPECT_FALSE(Contains(lines, "CWinApp::InitInstance"));
    std::vector<Json::Value> boxes = installation.Transcript();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["text"].asString(),
              "无法创建客户端实例锁(错误码:5)，不能保证只运行一个客户端，程序将退出。\n"
              "请检查临时文件夹和用户主目录的权限后重试。");
    EXPECT_EQ(boxes[0]["caption"].asString(), installation.ObjectName());
    EXPECT_EQ(boxes[0]["type"].asInt(), 0x10);
  }
}

TEST(ShellEnvironment, WithoutEnvKitsRootBothShellsEndTheirStartWithoutACrash) {
  struct Case {
    const char* program;
    const char* envKit;       // what the program folder holds as EnvKit.dll: nothing, or a module double
    const char* reached;      // the last line of the road
    const char* missingLine;  // a line of the road that must not come
  };
  const char* noRoot = "EnvKit.dll gave no environment root object; the environment is not started";
  const Case cases[] = {
      // orbapp goes on without an environment and its frame ends the start.
      {"orbapp.exe", nullptr, "CMainFrame::InitEnvironment", "CMainFrame::InitEnvironment Success"},
      {"dealhost.exe", nullptr, "AfxEnableControlContainer Start", "Create CMultiDocTemplate"},
      // Another module under the name EnvKit.dll: an unknown class id, or an object of
      // another kind for EnvKit's id. (orbapp's integrity check then also finds a file named
      // like a library loaded from elsewhere and ends the start there.)
      {"orbapp.exe", "alpha.dll", noRoot, "CMainFrame::InitEnvironment Success"},
      {"dealhost.exe", "alpha.dll", noRoot, "Create CMultiDocTemplate"},
      {"dealhost.exe", "impostor.dll", noRoot, "Create CMultiDocTemplate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + (c.envKit ? c.envKit : "no EnvKit.dll"));
    CShellInstallation installation(c.program);
    // The program links EnvKit.dll: it is found elsewhere, as the loader finds it, while the
    // module loader looks only in the program folder.
    fs::create_directories(installation.Native("elsewhere"));
    fs::rename(installation.Path("EnvKit.dll"), installation.Native("elsewhere/EnvKit.dll"));
    if (c.envKit)
      fs::copy_file(std::string(SUITE_TEST_BIN_DIR) + "/modulekit-doubles/" + c.envKit,
                    installation.Path("EnvKit.dll"));
    EXPECT_EQ(RunToEnd(installation, {{"LD_LIBRARY_PATH", installation.Native("elsewhere")}}), 0);
    std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
    EXPECT_TRUE(
        InOrder(lines, {c.reached, "COrbAppApp::ExitInstance begin", "COrbAppApp::ExitInstance end", "~COrbAppApp"}));
    EXPECT_FALSE(Contains(lines, c.missingLine));
    ASSERT_EQ(installation.Calls("CModuleLoaderManager::AddMoudle").size(), 1u);
    EXPECT_EQ(installation.Calls("CModuleLoaderManager::GetClassObject").size(), c.envKit ? 1u : 0u);
  }
}

TEST(ShellEnvironment, QtModuleForbidLoadKeepsTheQtLayerOutAndTellsTheModuleLoader) {
  CShellInstallation installation("orbapp.exe");
  installation.PutFile("QtModuleForbidLoad.txt", "");
  CShellRun run(installation);
  ASSERT_TRUE(run.WaitForProbe());
  ASSERT_EQ(installation.Calls("QBridgeInterface::setQtModuleState").size(), 1u);
  EXPECT_FALSE(installation.Calls("QBridgeInterface::setQtModuleState")[0]["args"]["allowed"].asBool());
  EXPECT_TRUE(installation.Calls("QBridgeInterface::installQtApp").empty());
  ASSERT_EQ(installation.Calls("CModuleLoaderManager::GetClassObject").size(), 1u);
  EXPECT_FALSE(installation.Calls("CModuleLoaderManager::GetClassObject")[0]["args"]["qtModuleAllowed"].asBool());
  EXPECT_TRUE(
      InOrder(Texts(installation.Log(), "COrbAppApp"), {"QtModule begin!", "禁止加载Qt模块!", "QtModule end!"}));
  ASSERT_EQ(run.CloseWithWinPost(), 0);
  EXPECT_EQ(run.Wait(), 0);
}

TEST(ShellEnvironment, DealHostToldToStartHiddenKeepsItsFrameHidden) {
  CShellInstallation installation("dealhost.exe");
  installation.PutFile("tradeConfig/EnvKit.ini", "[EnvKit]\r\nStartHidden=1\r\n");
  CShellRun run(installation);
  ASSERT_TRUE(run.WaitForProbe());
  Json::Value state = run.Probe(kProbeState);
  EXPECT_NE(state["frame"].asInt(), 0);
  EXPECT_FALSE(state["visible"].asBool());
  EXPECT_TRUE(InOrder(Texts(installation.Log(), "COrbAppApp"), {"App::InitInstance Successed"}));
  ASSERT_EQ(run.CloseWithWinPost(), 0);
  EXPECT_EQ(run.Wait(), 0);
}

TEST(ShellRecords, AChannelThatCannotBeReadSkipsOnlyItsOwnRecord) {
  // A deep installation too: no path of the shell is cut at 260 characters.
  CShellInstallation installation("orbapp.exe", std::string(120, 'a') + "/" + std::string(120, 'b') + "/client");
  ASSERT_GT(installation.Path().size(), 260u);
  fs::create_directories(installation.Path("config/channel"));
  CShellRun run(installation);
  ASSERT_TRUE(run.WaitForProbe());
  std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(lines, {UpdatingMutexName(installation), "App::InitInstance Successed", "CreateKWCExe begin!",
                              "CreateKWCExe end!"}));
  std::map<std::string, std::string> configs;
  for (const Json::Value& record : installation.MonitorRecords("MonitorConfigRecord"))
    configs[record["args"]["key"].asString()] = record["args"]["value"].asString();
  EXPECT_EQ(configs.count("SoftChannel"), 0u);
  EXPECT_EQ(configs["ClientHaveWriteRight"], "true");
  EXPECT_EQ(configs.count("DownLoadRemoteConfigStatus"), 1u);
  EXPECT_EQ(Texts(installation.Log("Logs/PerfDetect.log"), "PerfDetect").back().rfind("windows os:", 0), 0u);
  ASSERT_EQ(run.CloseWithWinPost(), 0);
  EXPECT_EQ(run.Wait(), 0);
}

// Without an object name the instance is still one per installation: ClientInstanceMutex is
// named after the program folder, so a second start finds the first and shows no frame.
TEST(ShellConfiguration, WithoutAReadableAppCfgASecondStartStillFindsTheFirstAndMakesNoFrame) {
  struct Case {
    const char* program;
    const char* content;  // "" removes the file
  } cases[] = {{"orbapp.exe", ""}, {"orbapp.exe", "<root><app><object_name>half"}, {"dealhost.exe", "<root><app"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " \"" + c.content + "\"");
    CShellInstallation installation(c.program);
    const bool orbapp = std::string(c.program) == "orbapp.exe";
    const std::string file = orbapp ? "config/app_cfg.xml" : "tradeConfig/app_cfg.xml";
    if (*c.content) installation.PutFile(file, c.content);
    else installation.Remove(file);
    const std::string name = win32::WideToUtf8(
        BuildMutexNameForDir(win32::Utf8ToWide(installation.Path()), orbapp ? L"~orbapp.exe~" : L"~dealhost.exe~"));

    CShellRun first(installation);
    ASSERT_TRUE(first.WaitForLine("CWinApp::InitInstance"));  // its mutex and window made, no frame yet
    CShellRun second(installation, false);
    EXPECT_EQ(second.Wait(60), 0);
    EXPECT_EQ(second.Signal(), 0);
    ASSERT_TRUE(first.WaitForProbe());

    // dealhost reads its file before its log moves to RuntimeTrade.log.
    const std::string unread = orbapp ? "config\\app_cfg.xml" : "tradeConfig\\app_cfg.xml";
    EXPECT_TRUE(Contains(Texts(installation.Log("Logs/Runtime.log"), "COrbAppApp"),
                         unread + " cannot be read; every setting of it is empty"));
    std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
    EXPECT_TRUE(
        InOrder(lines, {"object_name is empty: ClientInstanceMutex is named " + name + " after the program folder",
                        "app is AlreadyRunning,current App::InitInstance will be then exit"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "App::InitInstance Successed"), 1);
    // orbapp's second start brings the first forward through its activation window, named
    // like the mutex; dealhost's tells the user.
    EXPECT_EQ(installation.Transcript().size(), orbapp ? 0u : 1u);
    ASSERT_EQ(first.CloseWithWinPost(), 0);
    EXPECT_EQ(first.Wait(), 0);
  }
}

TEST(ShellConfiguration, AReplacedSystemLibraryIsReportedAndTheStartEndsWithoutAFrame) {
  // Named like the C library in another letter case: the loader passes it over, the
  // integrity check does not.
  CShellInstallation installation("orbapp.exe");
  installation.PutFile("LIBC.SO.6", "not a library");
  EXPECT_EQ(RunToEnd(installation), 0);
  std::vector<std::string> lines = Texts(installation.Log(), "COrbAppApp");
  EXPECT_TRUE(InOrder(lines, {"QtModule end!", "COrbAppApp::ExitInstance begin", "~COrbAppApp"}));
  EXPECT_FALSE(Contains(lines, "Create CMultiDocTemplate"));
  std::vector<Json::Value> boxes = installation.Transcript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"].asString(), "提示");
  EXPECT_NE(boxes[0]["text"].asString().find("LIBC.SO.6"), std::string::npos);
}

}  // namespace

namespace {

TEST(WinPost, PostsToTheWindowOfTitleClassAndProcessAndFailsWhereItCannotPost) {
  const std::string title = "winpost target " + std::to_string(getpid());
  HWND target = CreateWindowExW(0, L"Static", win32::Utf8ToWide(title).c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  for (UINT message : {static_cast<UINT>(WM_CLOSE), 0x400u})
    ChangeWindowMessageFilterEx(target, message, MSGFLT_ALLOW, nullptr);
  const std::string self = std::to_string(getpid());
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"--title", title, "--pid", self, "WM_CLOSE"}, 0},
      {{"--class", "static", "--title", title, "0x400", "7", "-1"}, 0},
      {{"--title", title, "0x401"}, 1},  // refused by the window's filter
      {{"--class", "Button", "--title", title, "WM_CLOSE"}, 1},
      {{"--title", title, "--pid", "1", "WM_CLOSE"}, 1},
      {{"--title", title + " (none)", "WM_CLOSE"}, 1},
      {{"WM_CLOSE"}, 2},
      {{"--title", title, "WM_NOTHING"}, 2},
      {{"--title", title, "WM_CLOSE", "1"}, 2},
      {{"--title", title, "--pid", "abc", "WM_CLOSE"}, 2},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    EXPECT_EQ(testsupport::RunProgram(std::string(SUITE_BIN_DIR) + "/winpost", c.args).code, c.code) << line;
  }
  DestroyWindow(target);
}

}  // namespace
