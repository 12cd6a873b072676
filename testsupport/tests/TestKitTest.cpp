// The test kit itself: every other test leans on it, so a fault here would hide faults there.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/FreshProcess.h"
#include "testsupport/Md5sum.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WaitUntil.h"
#include "testsupport/Xvfb.h"

namespace {

using namespace testsupport;
using namespace std::chrono_literals;

TEST(TempFolder, IsPrivateAndGoesWithEverythingInItEvenWhatCannotBeWritten) {
  fs::path kept;
  {
    CTempFolder folder("kit");
    kept = folder.Path();
    struct stat info {};
    ASSERT_EQ(stat(folder.Native().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    folder.Write("a/b/c.txt", "bytes");
    EXPECT_EQ(folder.Read("a/b/c.txt"), "bytes");
    EXPECT_EQ(ReadFile(folder / "a/b/c.txt"), "bytes");
    EXPECT_TRUE(folder.Exists("a/b"));
    EXPECT_EQ(folder.Read("missing"), "");
    chmod(folder.Native("a/b/c.txt").c_str(), 0400);
    chmod(folder.Native("a/b").c_str(), 0500);
    chmod(folder.Native("a").c_str(), 0);
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(WaitUntil, EndsAsSoonAsTheConditionHoldsOrAtTheDeadline) {
  const auto start = std::chrono::steady_clock::now();
  int calls = 0;
  EXPECT_TRUE(WaitUntil([&] { return ++calls == 3; }, 10s, 1ms));
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(WaitUntil([] { return false; }, 50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(ChildProcess, ReadsOutputLinesAndTellsTheExitCodeOrTheSignal) {
  CTempFolder folder("kit");
  ChildOptions options;
  options.environment = {{"KIT_WORD", "two words"}};
  options.workingFolder = folder.Native();
  options.readErrors = true;
  CChildProcess child("/bin/sh", {"-c", "echo \"$KIT_WORD\"; pwd; echo oops >&2; printf tail; exit 3"}, options);
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.ReadLine(), "two words");
  EXPECT_EQ(child.ReadLine(), folder.Native());
  EXPECT_EQ(child.Wait(), 3);
  EXPECT_EQ(child.Output(), "tail");  // the rest, without a line break
  EXPECT_EQ(child.Errors(), "oops\n");
  EXPECT_EQ(child.ReadLine(10ms), "");

  CChildProcess sleeper("sleep", {"60"}, OnPath());
  ASSERT_TRUE(sleeper.Running());
  EXPECT_EQ(sleeper.Wait(100ms), 128 + SIGKILL);  // killed at its deadline
  EXPECT_EQ(sleeper.Signal(), SIGKILL);
  CChildProcess polite("sleep", {"60"}, OnPath());
  EXPECT_EQ(polite.Stop(), 128 + SIGTERM);

  EXPECT_EQ(RunProgram("/nonexistent/program", {}).code, -1);
  EXPECT_EQ(RunProgram("true", {}, OnPath()).code, 0);
}

TEST(ChildProcess, AChildStillRunningIsKilledWhenItsObjectGoes) {
  pid_t pid = -1;
  {
    CChildProcess child("sleep", {"60"}, OnPath());
    pid = child.Pid();
    ASSERT_TRUE(ProcessAlive(pid));
  }
  EXPECT_FALSE(ProcessAlive(pid));
}

TEST(ChildProcess, OutputCanGoToAFile) {
  CTempFolder folder("kit");
  ChildOptions options;
  options.outputFile = folder.Native("out.txt");
  ASSERT_EQ(RunProgram("/bin/sh", {"-c", "echo out; echo err >&2"}, options).code, 0);
  EXPECT_EQ(folder.Read("out.txt"), "out\nerr\n");
}

TEST(ScopedEnv, PutsBackTheValueOrTheAbsence) {
  unsetenv("KIT_ABSENT");
  setenv("KIT_PRESENT", "old", 1);
  {
    CScopedEnv set("KIT_ABSENT", "new");
    CScopedEnv removed("KIT_PRESENT", std::nullopt);
    EXPECT_STREQ(std::getenv("KIT_ABSENT"), "new");
    EXPECT_EQ(std::getenv("KIT_PRESENT"), nullptr);
  }
  EXPECT_EQ(std::getenv("KIT_ABSENT"), nullptr);
  EXPECT_STREQ(std::getenv("KIT_PRESENT"), "old");
  unsetenv("KIT_PRESENT");
}

TEST(ScopedTimeZone, ChangesLocalTimeForItsScopeOnly) {
  const std::time_t epoch = 0;
  std::tm local{};
  const testsupport::CScopedTimeZone utc("UTC");
  {
    const testsupport::CScopedTimeZone beijing("CST-8");
    localtime_r(&epoch, &local);
    EXPECT_EQ(local.tm_hour, 8);
  }
  localtime_r(&epoch, &local);
  EXPECT_EQ(local.tm_hour, 0);
}

TEST(ProgramCopy, RunsTheTestAloneInAFolderOfItsOwnHoldingItsFiles) {
  TESTSUPPORT_IN_PROGRAM_COPY({{"config/a.txt", "bytes"}});
  const std::string folder = ProgramCopyFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(fs::equivalent(folder, SUITE_TEST_BIN_DIR));
  EXPECT_TRUE(fs::equivalent(fs::read_symlink("/proc/self/exe").parent_path(), folder));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));
  EXPECT_EQ(ReadFile(folder + "/config/a.txt"), "bytes");
  // A program the copy starts from elsewhere inherits the copy's environment but is no copy.
  const RunResult other =
      RunProgram(TestProgram("testsupport_tests"), {"--gtest_filter=ProgramCopy.IsNoCopyInTheBuild"});
  EXPECT_EQ(other.code, 0) << other.output;
}

TEST(ProgramCopy, IsNoCopyInTheBuild) {
  EXPECT_FALSE(InProgramCopy());
  EXPECT_EQ(ProgramCopyFolder(), "");
}

TEST(ProgramCopy, ATestFailingInItsCopyFailsInTheTestProcess) {
  if (InProgramCopy()) {
    ADD_FAILURE() << "failing in the copy";
    return;
  }
  EXPECT_NONFATAL_FAILURE(RunTestInProgramCopy(), "failing in the copy");
}

// A copy started through a launcher (as under an X server's wrapper) is still the copy, with the
// launcher's own arguments before the program's.
TEST(ProgramCopy, ACopyStartedThroughALauncherIsTheCopy) {
  if (InProgramCopy()) {
    EXPECT_STREQ(std::getenv("KIT_LAUNCHED"), "by env");
    return;
  }
  ProgramCopyLayout layout;
  layout.launcher = {"/usr/bin/env", "KIT_LAUNCHED=by env"};
  const RunResult run = RunProgramCopy({"--gtest_filter=ProgramCopy.ACopyStartedThroughALauncherIsTheCopy"}, layout);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

// Each part in a process of its own (a process-wide value starts new) that finds what the part
// before it left. The process runs the test again up to its part: the folder is named to it.
int s_starts = 0;
TEST(FreshProcess, EachPartStartsNewAndFindsWhatTheOneBeforeLeft) {
  std::optional<CTempFolder> own;
  const char* given = std::getenv("KIT_FRESH_FOLDER");
  if (!given) own.emplace("kit");
  const std::string folder = given ? std::string(given) : own->Native();
  const CScopedEnv named("KIT_FRESH_FOLDER", folder);
  EXPECT_IN_FRESH_PROCESS([&] {
    EXPECT_EQ(++s_starts, 1);
    EXPECT_TRUE(WriteFile(folder + "/left.txt", "by the first"));
  });
  EXPECT_IN_FRESH_PROCESS([&] {
    EXPECT_EQ(++s_starts, 1);
    EXPECT_EQ(ReadFile(folder + "/left.txt"), "by the first");
  });
  EXPECT_EQ(s_starts, 0);
}

// A part failing in its fresh process says why in the test's output, not only that it ended
// with 1. The message is put together at run time, so the statement's own text cannot match.
TEST(FreshProcess, APartThatFailsShowsItsMessage) {
  if (InProgramCopy()) {
    EXPECT_IN_FRESH_PROCESS([] {
      ADD_FAILURE() << "failing in "
                    << "the fresh process";
    });
    return;
  }
  EXPECT_NONFATAL_FAILURE(RunTestInProgramCopy(), "failing in the fresh process");
}

TEST(FindOnPath, IsTheProgramsPathOrEmpty) {
  CTempFolder folder("kit");
  folder.Write("bin/kit-tool", "#!/bin/sh\n");
  folder.Write("bin/kit-plain", "");
  chmod(folder.Native("bin/kit-tool").c_str(), 0700);
  const CScopedEnv path("PATH", "/nonexistent::" + folder.Native("bin") + ":/bin");
  EXPECT_EQ(FindOnPath("kit-tool"), folder.Native("bin/kit-tool"));
  EXPECT_EQ(FindOnPath("kit-plain"), "") << "not executable";
  EXPECT_EQ(FindOnPath("kit-missing"), "");
  EXPECT_EQ(FindOnPath("sh"), "/bin/sh");
}

// The Xvfb among the children of `parent`; 0 when there is none. (A display's number is free for
// another test's server as soon as a server ends, so its socket tells nothing of the end.)
pid_t ServerStartedBy(pid_t parent) {
  std::istringstream children(
      ReadFile("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children"));
  for (pid_t child; children >> child;)
    if (ReadFile("/proc/" + std::to_string(child) + "/comm") == "Xvfb\n") return child;
  return 0;
}

TEST(Xvfb, NamesTheDisplayOfItsOwnServerAndEndsIt) {
  const std::string program = FindOnPath("Xvfb");
  if (program.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
  pid_t server = 0;
  {
    CXvfb xvfb(program, "640x480x24");
    const std::string display = xvfb.Display();
    ASSERT_EQ(display.rfind(":", 0), 0u) << display;
    EXPECT_TRUE(fs::exists("/tmp/.X11-unix/X" + display.substr(1)));
    server = ServerStartedBy(getpid());
    EXPECT_TRUE(ProcessAlive(server)) << display;
  }
  EXPECT_FALSE(ProcessAlive(server));
}

bool DisplayTools() {
  return !FindOnPath("Xvfb").empty() && !FindOnPath("twm").empty() && !FindOnPath("xdotool").empty();
}

// The program's display is its own: named to it, without an authority file, its screen as
// asked, gone with the program, nothing left in the working folder.
TEST(OnXvfb, RunsItsProgramOnADisplayOfItsOwnAndEndsWithItsExitCode) {
  if (!DisplayTools()) GTEST_SKIP() << "Xvfb, twm and xdotool are not installed (scripts/install-deps)";
  CTempFolder work("kit");
  ChildOptions options;
  options.workingFolder = work.Native();
  options.environment = {{"XAUTHORITY", work.Native("elsewhere")}, {"QT_QPA_PLATFORM", "offscreen"}};
  const auto line =
      OnXvfb({"640x480x24"}, {"/bin/sh", "-c",
                              "echo \"$DISPLAY ${XAUTHORITY-none} $QT_QPA_PLATFORM\"; "
                              "ps -o comm=,pid= --ppid $PPID | grep ^Xvfb; xdotool getdisplaygeometry; exit 3"});
  CChildProcess launcher(line.front(), {line.begin() + 1, line.end()}, options);
  std::istringstream said(launcher.ReadLine());
  std::istringstream serverLine(launcher.ReadLine());
  std::string serverName;
  pid_t server = 0;
  serverLine >> serverName >> server;
  std::string display, authority, platform;
  said >> display >> authority >> platform;
  EXPECT_EQ(display.rfind(":", 0), 0u) << display;
  EXPECT_EQ(authority, "none");
  EXPECT_EQ(platform, "xcb");
  EXPECT_EQ(launcher.ReadLine(), "640 480");
  EXPECT_EQ(launcher.Wait(), 3);
  EXPECT_GT(server, 0);
  EXPECT_FALSE(ProcessAlive(server));
  EXPECT_TRUE(fs::is_empty(work.Path()));
}

// Started together, each gets a display of its own: the server chooses it, so none can take
// another's (wrappers that look for a free lock file first collide).
TEST(OnXvfb, LaunchersStartedTogetherEachGetADisplayOfTheirOwn) {
  if (!DisplayTools()) GTEST_SKIP() << "Xvfb, twm and xdotool are not installed (scripts/install-deps)";
  std::vector<CChildProcess> launchers;
  for (int i = 0; i < 8; ++i) {
    const auto line = OnXvfb({"320x240x24"}, {"/bin/sh", "-c", "echo $DISPLAY; sleep 0.5; xdotool getdisplaygeometry"});
    launchers.emplace_back(line.front(), std::vector<std::string>(line.begin() + 1, line.end()));
  }
  std::set<std::string> displays;
  for (CChildProcess& launcher : launchers) {
    displays.insert(launcher.ReadLine());
    EXPECT_EQ(launcher.ReadLine(), "320 240");
    EXPECT_EQ(launcher.Wait(), 0);
  }
  EXPECT_EQ(displays.size(), launchers.size());
}

// With a window manager, twm runs beside the program from its start; a stop asked of the
// launcher ends the program, then twm and the server.
TEST(OnXvfb, AWindowManagerRunsBesideTheProgramAndAStopEndsThemAll) {
  if (!DisplayTools()) GTEST_SKIP() << "Xvfb, twm and xdotool are not installed (scripts/install-deps)";
  const auto line =
      OnXvfb({"320x240x24", 0, true}, {"/bin/sh", "-c", "ps -o comm= --ppid $PPID | LC_ALL=C sort; exec sleep 60"});
  CChildProcess launcher(line.front(), {line.begin() + 1, line.end()});
  std::vector<std::string> beside;
  for (int i = 0; i < 3; ++i) beside.push_back(launcher.ReadLine());
  EXPECT_EQ(beside, (std::vector<std::string>{"Xvfb", "sh", "twm"}));
  const std::string children =
      "/proc/" + std::to_string(launcher.Pid()) + "/task/" + std::to_string(launcher.Pid()) + "/children";
  std::istringstream ids(ReadFile(children));
  std::vector<pid_t> started;
  for (pid_t id; ids >> id;) started.push_back(id);
  EXPECT_EQ(started.size(), 3u) << ReadFile(children);
  EXPECT_EQ(launcher.Stop(), 128 + SIGTERM);
  for (pid_t id : started) EXPECT_TRUE(WaitUntil([id] { return !ProcessAlive(id); })) << id;
}

TEST(TestEnvironment, GivesTheProgramAPrivateHomeUserStateAndRuntimeFolder) {
  const char* const names[] = {"HOME", "MISCKIT_USER_DIR", "XDG_RUNTIME_DIR"};
  std::set<std::string> folders;
  for (const char* name : names) {
    const char* folder = std::getenv(name);
    ASSERT_NE(folder, nullptr) << name;
    struct stat info {};
    ASSERT_EQ(stat(folder, &info), 0) << name;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << name;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << name;
    folders.insert(folder);
  }
  EXPECT_EQ(folders.size(), 3u);
  // Each program its own, gone with it.
  std::set<std::string> others;
  {
    CTestEnvironment nested;
    for (const char* name : names) {
      EXPECT_EQ(folders.count(std::getenv(name)), 0u) << name;
      others.insert(std::getenv(name));
    }
    EXPECT_EQ(others.count(nested.Home().Native()), 1u);
    EXPECT_EQ(others.count(nested.UserState().Native()), 1u);
  }
  for (const char* name : names) EXPECT_EQ(folders.count(std::getenv(name)), 1u) << name;
  for (const std::string& other : others) EXPECT_FALSE(fs::exists(other)) << other;
}

TEST(Md5sum, IsTheToolsDigestWhateverTheFileIsNamed) {
  CTempFolder folder("kit");
  for (const std::string name : {"plain.txt", "back\\slash", "it's quoted"}) {
    folder.Write(name, "abc");
    EXPECT_EQ(Md5sumOf(folder.Native(name)), "900150983cd24fb0d6963f7d28e17f72") << name;
  }
  EXPECT_EQ(Md5sumOf(folder.Native("missing")), "");
}

}  // namespace
