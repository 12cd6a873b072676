// The test kit itself: every other test leans on it, so a fault here would hide faults there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>

#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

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

}  // namespace
