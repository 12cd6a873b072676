// The loader's one-time start and its forwarders, run by a client program in temporary
// installations whose cores and engine libraries are test libraries: the choice and the load,
// the fall-back to the older core, the sub-process executable, the flags in the user's general
// configuration, the current folder, the exact log lines and the calls the cores received.
#include <gtest/gtest.h>

#include <optional>

#include "browser/loader/tests/LoaderInstallation.h"

using namespace loader_testing;

namespace {

// Every line the loader writes starts with this prefix, so each expected line below is built from
// it.
const std::string kLoader = "[KWBrowserLoader] ";

// Flags left from an earlier start: the start of a client resets both.
const std::string kEarlierFailures = "[LoadCefKernelFail]\r\nNewCefKernel=true\r\nOldCefKernel=true\r\n";

// The two loads of a core from `folder`, as logged.
std::vector<std::string> Loaded(const std::string& engine, const std::string& core, const std::string& prefix = "") {
  // The engine library's line is expected before the core's. "#" in the time matches any whole
  // number in InOrder, since load times vary. The prefix is "[LoadSubProcCefModule] " for the
  // engine sub-process.
  return {kLoader + prefix + "succeed to load dll: " + engine + ", spend time: # ms",
          kLoader + prefix + "succeed to load dll: " + core + ", spend time: # ms"};
}

// `first` is taken by value, so the caller's list is left unchanged; used to chain pattern lists
// into one ordered list for InOrder.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The line with each "{root}" standing for the program folder.
std::string WithRoot(std::string line, const std::string& root) {
  // The search resumes after the inserted root, so a root holding "{root}" is not replaced again.
  // The 6 is the length of "{root}". Example: "{root}/x.dll" with root "C:/t" gives "C:/t/x.dll".
  for (size_t at = line.find("{root}"); at != std::string::npos; at = line.find("{root}", at + root.size()))
    line.replace(at, 6, root);
  return line;
}

// Matches a part anywhere in any line, unlike InOrder's whole-line patterns; used for text that
// must, or must never, appear.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// One row of the choice table; each row runs in its own installation.
struct ChoiceCase {
  const char* name;
  std::string forced;  // the line "CurUserNotUseNewCefKernel=..." or ""
  // No value means no switch file is written, and the log then shows a limit of 100.
  std::optional<int> limit;
  // When set, KWWeb/Cache/index holds text that is not a valid index.
  bool damagedCache;
  // True when the new core is expected: in these rows, whenever this machine's number (37) is not
  // above the limit, or the user's setting is anything but exactly "true".
  bool newCore;
  std::string cacheFlag;               // "CacheIndexFileCorrupt" afterwards
  std::vector<std::string> logged;     // in order, before the decision
  // Checked with Has, so a single match anywhere fails the row.
  std::vector<std::string> notLogged;  // parts of lines
};

// Worked rows: number 37 with limit 37 picks the new core, limit 36 picks the older one, and with
// no switch file the limit 100 picks the new one.
TEST(LoaderStart, TheUsersSettingTheShareOfMachinesAndTheCacheCheckChooseTheCore) {
  const std::string forcedLine =
      kLoader + "Forced to use [OldWebCefCore], because of [appGeneralConfig.xml: CurUserNotUseNewCefKernel]";
  // Expected only when nothing forced the older core. It assumes the machine running the test
  // reports version 10.0.
  const std::string versionLine = kLoader + "OS MajorVersion is: 10, MinorVersion is: 0";
  // Columns: the user's setting, the limit (this machine's number is 37), a damaged cache, the
  // core chosen, "CacheIndexFileCorrupt" afterwards, lines logged in order, parts never logged.
  // clang-format off
  const ChoiceCase cases[] = {
      {"exactly \"true\" forces the older core and its cache check", "CurUserNotUseNewCefKernel=true", 37, true,
       false, "true", {forcedLine, kLoader + "[InitCefCoreFlag] DoFixWork Return bNeedFix:1."}, {"OS MajorVersion"}},
      {"\"True\" is no order", "CurUserNotUseNewCefKernel=True", 37, true, true, "absent", {versionLine},
       {"Forced", "DoFixWork"}},
      {"\"true \" is no order", "CurUserNotUseNewCefKernel=\"true \"", 37, true, true, "absent", {versionLine},
       {"Forced", "DoFixWork"}},
      {"number 37, limit 37", "", 37, false, true, "absent",
       {versionLine, kLoader + "Now nSysSwitch: 37， First Read, Limit SwitchRatio: 37 "}, {"DoFixWork"}},
      {"number 37, limit 36", "", 36, false, false, "false",
       {versionLine, kLoader + "Now nSysSwitch: 37， First Read, Limit SwitchRatio: 36 ",
        kLoader + "[InitCefCoreFlag] DoFixWork Return bNeedFix:0."},
       {}},
      {"no switch file: limit 100", "", std::nullopt, false, true, "absent",
       {kLoader + "Now nSysSwitch: 37， First Read, Limit SwitchRatio: 100 "}, {}},
  };
  // clang-format on
  for (const ChoiceCase& c : cases) {
    // Labels each failure with the row's name, since all rows share one test.
    SCOPED_TRACE(c.name);
    // A new installation per row, so records, flags and cache folders never carry over from an
    // earlier row.
    CLoaderInstallation installation;
    installation.AllLibraries();
    installation.MachineNumber(37);
    if (c.limit) installation.Limit(*c.limit);
    if (c.damagedCache) installation.Put("KWWeb/Cache/index", "damaged");
    // The earlier failure flags come first, so the checks below show that the start resets them
    // whatever the row.
    installation.GeneralConfig(kEarlierFailures + "[BrowserEngine]\r\n" + c.forced + "\r\n");

    const std::string root = installation.Root();
    auto run = installation.Run({"start"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.output, "new=" + std::string(c.newCore ? "1" : "0") + " core=1 cwd=" + root + "\n");
    EXPECT_EQ(installation.Flag("LoadCefKernelFail", "NewCefKernel"), "false");
    EXPECT_EQ(installation.Flag("LoadCefKernelFail", "OldCefKernel"), "false");
    EXPECT_EQ(installation.Flag("BrowserEngine", "CacheIndexFileCorrupt"), c.cacheFlag);
    // The damaged cache folder is gone afterwards only when the older core was chosen. That path
    // runs the cache check and sets CacheIndexFileCorrupt. With the new core the folder stays
    // where it was.
    EXPECT_EQ(installation.Exists("KWWeb/Cache"), c.damagedCache && c.newCore) << "a damaged cache is moved aside";

    const std::vector<std::string> lines = installation.Lines();
    // "Not KWWeb.exe!" is logged because the host runs as orbapp.exe.
    const std::vector<std::string> start = {kLoader + "Init Config!", kLoader + "Cur Exe Dir: " + root + "/orbapp.exe",
                                            kLoader + "[InitCefCoreFlag] Not KWWeb.exe!"};
    const std::vector<std::string> decided = {
        kLoader + (c.newCore ? "Decide to use [NewWebCefCore: cef109]!" : "Decide to use [OldWebCefCore]!")};
    const std::vector<std::string> loads =
        c.newCore ? Loaded(root + "/NewCefEngine/libcef.dll", root + "/NewCefEngine/KWBrowserCore.dll")
                  : Loaded(root + "/libcef.dll", root + "/BrowserEngine.dll");
    // Expected order: the start lines, the row's lines, the decision, then the two loads.
    EXPECT_TRUE(InOrder(lines, Joined(Joined(Joined(start, c.logged), decided), loads)));
    for (const std::string& part : c.notLogged) EXPECT_FALSE(Has(lines, part)) << part;
    // Exactly two records: the engine library before the core, and the other core is never loaded.
    const std::vector<std::string> expectedCalls =
        c.newCore ? std::vector<std::string>{"NewCefEngine/libcef.dll load", "NewCefEngine/KWBrowserCore.dll load"}
                  : std::vector<std::string>{"libcef.dll load", "BrowserEngine.dll load"};
    EXPECT_EQ(installation.CallList(), expectedCalls) << "the engine library first, one core only";
  }
}

TEST(LoaderStart, ANewCoreThatFailsToLoadGivesWayOnceToTheOlderCoreWithoutACacheCheck) {
  const struct {
    const char* name;
    // Only this one of the new core's two libraries is installed; both of the older core's
    // libraries always are.
    const char* present;  // of the new core's two libraries
    std::vector<std::string> logged;
    std::vector<std::string> calls;
  } cases[] = {
      {"no engine library",
       kNewCore,
       {"failed to load dll: {root}/NewCefEngine/libcef.dll, Error Code: 126",
        "GetCurrentDirectory: {root}/NewCefEngine, lpszOriginalDir: {root}"},
       {"libcef.dll load", "BrowserEngine.dll load"}},
      {"no core",
       kNewEngine,
       {"succeed to load dll: {root}/NewCefEngine/libcef.dll, spend time: # ms",
        "failed to load dll: {root}/NewCefEngine/KWBrowserCore.dll, Error Code: 126"},
       {"NewCefEngine/libcef.dll load", "libcef.dll load", "BrowserEngine.dll load"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLoaderInstallation installation;
    const std::string root = installation.Root();
    std::vector<std::string> logged;
    for (const std::string& line : c.logged) logged.push_back(kLoader + WithRoot(line, root));
    // Compares addresses. It matches because `present` was set from the same kNewCore constant.
    installation.Library(c.present == kNewCore ? kCore : kEngine, c.present);
    installation.Library(kEngine, kOldEngine);
    installation.Library(kCore, kOldCore);
    installation.MachineNumber(37);
    // A damaged cache is laid down to show that the fall-back does no cache check: the index
    // stays, the flag stays absent and DoFixWork is never logged.
    installation.Put("KWWeb/Cache/index", "damaged");
    installation.GeneralConfig(kEarlierFailures);

    // "mapped" names the new engine library, to show that it was unloaded after the failure.
    auto run = installation.Run({"start", "mapped", root + "/NewCefEngine/libcef.dll"});
    EXPECT_EQ(run.output, "new=0 core=1 cwd=" + root + "\nmapped=0\n") << "the new engine library is not kept";
    // Only the new core's failure is recorded; the older core loaded.
    EXPECT_EQ(installation.Flag("LoadCefKernelFail", "NewCefKernel"), "true");
    EXPECT_EQ(installation.Flag("LoadCefKernelFail", "OldCefKernel"), "false");
    EXPECT_EQ(installation.Flag("BrowserEngine", "CacheIndexFileCorrupt"), "absent");
    EXPECT_TRUE(installation.Exists("KWWeb/Cache/index"));

    const std::vector<std::string> lines = installation.Lines();
    EXPECT_TRUE(InOrder(
        lines, Joined(Joined({kLoader + "Decide to use [NewWebCefCore: cef109]!"}, logged),
                      Joined({kLoader + "failed to load NewBrowserEngine, attempt to reload old BrowserEngine!"},
                             Loaded(root + "/libcef.dll", root + "/BrowserEngine.dll")))));
    // Only a missing engine library logs the current folder. A missing core fails after the engine
    // library has already loaded.
    EXPECT_EQ(Has(lines, "GetCurrentDirectory:"), c.present == kNewCore)
        << "only a failed engine library logs the folder";
    EXPECT_FALSE(Has(lines, "DoFixWork"));
    // In the "no core" row the new engine library's load record stays, although the library is no
    // longer mapped.
    EXPECT_EQ(installation.CallList(), c.calls);
  }
}

// Both rows install engine libraries only, so every core load fails and each forwarder finds no
// function.
TEST(LoaderStart, WithoutACoreEveryForwarderLogsItsFailureAndReturnsItsFallback) {
  struct {
    const char* name;
    // With number 37, a limit of 100 tries the new core first and then the older one; 36 goes to
    // the older core directly.
    int limit;
    const char* newFlag;
    std::vector<std::string> failures;  // of the library loads
  } cases[] = {
      {"the new core chosen, then the older",
       100,
       "true",
       {"failed to load dll: {root}/NewCefEngine/KWBrowserCore.dll, Error Code: 126",
        "failed to load NewBrowserEngine, attempt to reload old BrowserEngine!",
        "failed to load dll: {root}/BrowserEngine.dll, Error Code: 126"}},
      {"the older core chosen", 36, "false", {"failed to load dll: {root}/BrowserEngine.dll, Error Code: 126"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLoaderInstallation installation;
    const std::string root = installation.Root();
    installation.Library(kEngine, kNewEngine);
    installation.Library(kEngine, kOldEngine);
    installation.MachineNumber(37);
    installation.Limit(c.limit);

    // "mapped" checks that the older engine library is not kept after its core failed.
    auto run = installation.Run({"start", "init", "exports", "mapped", root + "/libcef.dll"});
    // The fall-backs expected: 0 for the numbers, false for TryCloseCef, and ShutdownBrowserEngine
    // still returns.
    EXPECT_EQ(run.output, "new=0 core=0 cwd=" + root +
                              "\nInitializeBrowserEngine=0\nShutdownBrowserEngine\nExcuteCefSubProcess=0\n"
                              "SetGlobalCookie=0\nDeleteGlobalCookie=0\nGetGlobalCookie=0\nTryCloseCef=false\n"
                              "GetLiveBrowserCount=0\nmapped=0\n");
    EXPECT_EQ(installation.Flag("LoadCefKernelFail", "NewCefKernel"), c.newFlag);
    EXPECT_EQ(installation.Flag("LoadCefKernelFail", "OldCefKernel"), "true");

    std::vector<std::string> expected;
    for (const std::string& line : c.failures) expected.push_back(kLoader + WithRoot(line, root));
    // Each forwarder logs error 6 rather than a missing export, since no core is held; 126 above
    // is Windows' module-not-found code.
    for (const char* name :
         {"InitializeBrowserEngine", "ShutdownBrowserEngine", "ExcuteCefSubProcess", "SetGlobalCookie",
          "DeleteGlobalCookie", "GetGlobalCookie", "TryCloseCef", "GetLiveBrowserCount"})
      expected.push_back(kLoader + "failed to get " + name + " function，Error Code: 6");
    const std::vector<std::string> lines = installation.Lines();
    EXPECT_TRUE(InOrder(lines, expected));
    EXPECT_FALSE(Has(lines, "succeed to get"));
    // The reload line appears only when the new core was tried first; after a failed older core
    // there is no further attempt.
    EXPECT_EQ(Has(lines, "attempt to reload"), c.limit == 100) << "no second attempt after the older core";
  }
}

TEST(LoaderStart, TheProgramFolderIsTheCurrentFolderOrItsParentAndTheStartEndsInIt) {
  struct {
    const char* name;
    std::string programFolder;  // below the temporary folder
    std::string workingFolder;  // below the program folder
  } cases[] = {
      {"started in the program folder", "", ""},
      {"started in NewCefEngine", "", "NewCefEngine"},
      // A program folder far deeper than 260 characters: no path is cut.
      {"a deep program folder",
       std::string("deep/") + std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(60, 'c'),
       "NewCefEngine"},
  };
  // Each row runs the host as orbapp.exe in the program folder, with all libraries and number 37,
  // so the new core is chosen.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLoaderInstallation installation(c.programFolder);
    const std::string root = installation.Root();
    installation.AllLibraries();
    installation.MachineNumber(37);
    // The working folder is created before the run when the row names one.
    auto run = installation.Run({"start"}, "orbapp.exe", c.workingFolder);
    // cwd is the program folder in every row, so a start from NewCefEngine ends in its parent.
    EXPECT_EQ(run.output, "new=1 core=1 cwd=" + root + "\n");
    std::vector<std::string> expected =
        Loaded(root + "/NewCefEngine/libcef.dll", root + "/NewCefEngine/KWBrowserCore.dll");
    // "Cur Dir:" is expected only when the host started outside the program folder.
    if (!c.workingFolder.empty()) expected.insert(expected.begin(), kLoader + "Cur Dir: " + root);
    EXPECT_TRUE(InOrder(installation.Lines(), expected));
    EXPECT_EQ(installation.CallList(),
              (std::vector<std::string>{"NewCefEngine/libcef.dll load", "NewCefEngine/KWBrowserCore.dll load"}));
  }
}

TEST(LoaderStart, TheEngineSubProcessLoadsTheCoreBesideItAndLeavesFlagsAndFolderAlone) {
  // "kept" is neither true nor false, so any rewrite by the start is visible.
  const std::string keep = "[LoadCefKernelFail]\r\nNewCefKernel=kept\r\nOldCefKernel=kept\r\n";
  struct {
    const char* hostAt;
    const char* workingFolder;
    std::string folder;  // of the libraries loaded
    const char* core;
    bool newCore;
    // Also chooses the expected lines: a non-empty value marks a run as the engine sub-process.
    const char* subProcessLine;  // "" for an ordinary start
  } cases[] = {
      {"NewCefEngine/kwweb.EXE", "work", "NewCefEngine", kNewCore, true,
       "[InitCefCoreFlag] Now is in NewKWWeb SubProc!"},
      {"App/KWWeb.exe", "work", "App", "App/BrowserEngine.dll", false, "[InitCefCoreFlag] Now is in OldKWWeb SubProc!"},
      {"App/MyKWWeb.exe", "", "NewCefEngine", kNewCore, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostAt);
    CLoaderInstallation installation;
    const std::string root = installation.Root();
    installation.AllLibraries();
    // Copies beside App/KWWeb.exe, so the older sub-process has its own engine library and core to
    // load.
    installation.Library(kEngine, "App/libcef.dll");
    installation.Library(kCore, "App/BrowserEngine.dll");
    installation.MachineNumber(37);
    installation.GeneralConfig(keep);
    const bool subProcess = *c.subProcessLine != '\0';

    auto run = installation.Run({"start", "exports"}, c.hostAt, c.workingFolder);
    // A sub-process keeps the working folder it was started in; the ordinary row starts in the
    // program folder.
    const std::string cwd = *c.workingFolder ? root + "/" + c.workingFolder : root;
    // Only the first answer line is compared; the exports' answers follow it.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
              "new=" + std::string(c.newCore ? "1" : "0") + " core=1 cwd=" + cwd);
    // 42 is the core's own ExcuteCefSubProcess result, passed through in every row.
    EXPECT_NE(run.output.find("\nExcuteCefSubProcess=42\n"), std::string::npos) << run.output;
    EXPECT_EQ(installation.Flag("LoadCefKernelFail", "NewCefKernel"), subProcess ? "kept" : "false");
    EXPECT_EQ(installation.Flag("LoadCefKernelFail", "OldCefKernel"), subProcess ? "kept" : "false");

    const std::string folder = root + "/" + c.folder;
    // The first path part of hostAt, e.g. "NewCefEngine" for "NewCefEngine/kwweb.EXE". The
    // program's log is read from there.
    const std::string exeFolder = std::string(c.hostAt).substr(0, std::string(c.hostAt).find('/'));
    const std::vector<std::string> lines = installation.Lines(exeFolder);
    std::vector<std::string> expected = {kLoader + "Init Config!", kLoader + "Cur Exe Dir: " + root + "/" + c.hostAt};
    if (subProcess) {
      expected.push_back(kLoader + c.subProcessLine);
      expected = Joined(expected, Loaded(folder + "/libcef.dll", root + "/" + c.core, "[LoadSubProcCefModule] "));
    } else {
      expected.push_back(kLoader + "[InitCefCoreFlag] Not KWWeb.exe!");
      expected = Joined(expected, Loaded(folder + "/libcef.dll", root + "/" + c.core));
    }
    EXPECT_TRUE(InOrder(lines, expected));
    EXPECT_EQ(Has(lines, "Decide to use"), !subProcess) << "the sub-process makes no choice";
    // Two loads, then the seven exports in order; no InitializeBrowserEngine, since "init" is not
    // run.
    EXPECT_EQ(installation.CallList(),
              (std::vector<std::string>{
                  c.folder + "/libcef.dll load", std::string(c.core) + " load",
                  std::string(c.core) + " ShutdownBrowserEngine", std::string(c.core) + " ExcuteCefSubProcess",
                  std::string(c.core) + " SetGlobalCookie", std::string(c.core) + " DeleteGlobalCookie",
                  std::string(c.core) + " GetGlobalCookie", std::string(c.core) + " TryCloseCef",
                  std::string(c.core) + " GetLiveBrowserCount"}));
  }
}

TEST(LoaderForwarders, ArgumentsAndResultsPassThroughUnchanged) {
  CLoaderInstallation installation;
  const std::string root = installation.Root();
  installation.AllLibraries();
  installation.MachineNumber(37);

  // The host's fixed arguments come back in the core's records below.
  auto run = installation.Run({"start", "init", "exports"});
  // Each value besides InitializeBrowserEngine is the core's own result, passed through unchanged.
  EXPECT_EQ(run.output, "new=1 core=1 cwd=" + root +
                            "\nInitializeBrowserEngine=1\nShutdownBrowserEngine\nExcuteCefSubProcess=42\n"
                            "SetGlobalCookie=3\nDeleteGlobalCookie=4\nGetGlobalCookie=5\nTryCloseCef=true\n"
                            "GetLiveBrowserCount=6\n")
      << "InitializeBrowserEngine answers 1 whatever the core's answer (7)";

  const std::vector<Json::Value> calls = installation.Calls();
  // Two load records, then one per forwarder called: 2 + 8 = 10.
  ASSERT_EQ(calls.size(), 10u);
  // Indexes 0 and 1 are the loads; every later call must reach the new core.
  for (size_t i = 2; i < calls.size(); ++i) EXPECT_EQ(calls[i]["library"].asString(), root + "/" + kNewCore);
  const auto args = [&](size_t i) { return calls[i]["args"]; };
  EXPECT_EQ(calls[2]["call"], "InitializeBrowserEngine");
  // 0x5150 is the host's kInstance, and 0x4711 below is its kCookieTarget.
  EXPECT_EQ(args(2)["instance"].asInt64(), 0x5150);
  EXPECT_EQ(calls[3]["call"], "ShutdownBrowserEngine");
  EXPECT_EQ(calls[4]["call"], "ExcuteCefSubProcess");
  EXPECT_EQ(args(4)["instance"].asInt64(), 0x5150);
  EXPECT_EQ(calls[5]["call"], "SetGlobalCookie");
  EXPECT_EQ(args(5)["domain"], "set.example");
  // The host's wide, non-ASCII name arrives in the record as the same text in UTF-8.
  EXPECT_EQ(args(5)["name"], "名");
  EXPECT_EQ(args(5)["value"], "value 1");
  EXPECT_EQ(calls[6]["call"], "DeleteGlobalCookie");
  EXPECT_EQ(args(6)["domain"], "delete.example");
  EXPECT_EQ(args(6)["name"], "gone");
  EXPECT_EQ(calls[7]["call"], "GetGlobalCookie");
  EXPECT_EQ(args(7)["domain"], "get.example");
  EXPECT_EQ(args(7)["names"], "a;b");
  EXPECT_EQ(args(7)["target"].asInt64(), 0x4711);
  EXPECT_EQ(calls[8]["call"], "TryCloseCef");
  EXPECT_EQ(calls[9]["call"], "GetLiveBrowserCount");

  const std::vector<std::string> lines = installation.Lines();
  std::vector<std::string> found;
  // Only these five forwarders log a success line.
  for (const char* name : {"InitializeBrowserEngine", "ShutdownBrowserEngine", "ExcuteCefSubProcess", "TryCloseCef",
                           "GetLiveBrowserCount"})
    found.push_back(kLoader + "succeed to get " + name + " function.");
  EXPECT_TRUE(InOrder(lines, found));
  EXPECT_FALSE(Has(lines, "Cookie function")) << "the cookie calls log nothing when found";
}

TEST(LoaderForwarders, ACoreWithoutInitializeBrowserEngineIsForgottenButItsWindowsKeepWorking) {
  CLoaderInstallation installation;
  const std::string root = installation.Root();
  installation.Library(kEngine, kNewEngine);
  // The new core here lacks the InitializeBrowserEngine export.
  installation.Library(kCoreWithoutInit, kNewCore);
  installation.MachineNumber(37);

  // A window object made before InitializeBrowserEngine lives in the core: the core stays loaded.
  auto run = installation.Run({"start", "manager-init", "exports", "mapped", root + "/" + kNewCore});
  EXPECT_EQ(run.code, 0);
  // GetBrowserID=19 comes from the window object made before the failed init, and mapped=1 shows
  // that the core stays loaded.
  EXPECT_EQ(run.output, "new=1 core=1 cwd=" + root +
                            "\nInitializeBrowserEngine=0\nGetBrowserID=19\ndeleted\nShutdownBrowserEngine\n"
                            "ExcuteCefSubProcess=0\nSetGlobalCookie=0\nDeleteGlobalCookie=0\nGetGlobalCookie=0\n"
                            "TryCloseCef=false\nGetLiveBrowserCount=0\nmapped=1\n");
  // 127 for the missing export. The later forwarders log 6, as when no core is held, so the core
  // is no longer used for them.
  std::vector<std::string> expected = {kLoader + "failed to get InitializeBrowserEngine function，Error Code: 127"};
  for (const char* name : {"ShutdownBrowserEngine", "ExcuteCefSubProcess", "SetGlobalCookie", "DeleteGlobalCookie",
                           "GetGlobalCookie", "TryCloseCef", "GetLiveBrowserCount"})
    expected.push_back(kLoader + "failed to get " + name + " function，Error Code: 6");
  EXPECT_TRUE(InOrder(installation.Lines(), expected));
  // Only the window object's calls reached the core: made, asked for its ID, destroyed. None of
  // the forwarders reached it.
  EXPECT_EQ(installation.CallList(),
            (std::vector<std::string>{"NewCefEngine/libcef.dll load", "NewCefEngine/KWBrowserCore.dll load",
                                      "NewCefEngine/KWBrowserCore.dll CreateCChromeWndInstance",
                                      "NewCefEngine/KWBrowserCore.dll GetBrowserID",
                                      "NewCefEngine/KWBrowserCore.dll ~CChromeWndInterface"}));
}

TEST(LoaderStart, EightThreadsAskingAtOnceGetOneLoaderStartedOnce) {
  CLoaderInstallation installation;
  installation.AllLibraries();
  installation.MachineNumber(37);
  // "threads" runs first, so "start" must get the same, already started loader.
  auto run = installation.Run({"threads", "start"});
  EXPECT_EQ(run.output, "instances=1\nnew=1 core=1 cwd=" + installation.Root() + "\n");
  // One "Init Config!" line shows a single start despite the eight concurrent calls.
  EXPECT_EQ(CountOf(installation.Lines(), kLoader + "Init Config!"), 1u);
  // One engine library and one core, each loaded once.
  EXPECT_EQ(installation.CallList(),
            (std::vector<std::string>{"NewCefEngine/libcef.dll load", "NewCefEngine/KWBrowserCore.dll load"}));
}

}  // namespace
