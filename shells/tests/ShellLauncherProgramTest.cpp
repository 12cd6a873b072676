// The real orbapp started by a launcher: this test process plays the launcher (its "#32770"
// window titled as app_cfg.xml says and its progress mapping) and samples the block while the
// shell starts.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <set>
#include <utility>

#include "CNotifyLoader.h"
#include "FakeLauncher.h"
#include "ShellTestSupport.h"
#include "platform/mfc.h"
#include "testsupport/qt/QtTestApplication.h"

using namespace shelltest;

namespace {

// This file's fake launcher uses its own template id.
constexpr UINT kLauncherTemplate = 9101;

// One reading of the block: counter, step and the text up to its first zero.
struct CSample {
  int32_t counter, step;
  std::u16string text;
};

class CLauncher {
 public:
  // The window title and the mapping name both carry the installation's object name, so the shell
  // started from that installation finds this launcher.
  explicit CLauncher(const CShellInstallation& installation)
      : m_window(win32::Utf8ToWide("青川启动器 " + installation.ObjectName()), kLauncherTemplate) {
    std::wstring name = win32::Utf8ToWide("progress " + installation.ObjectName());
    m_mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LoaderProgressBlock), name.c_str());
    // volatile makes every read go to the mapping, which the shell writes from another process
    // while sampling goes on.
    m_view = static_cast<const volatile LoaderProgressBlock*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
  }
  ~CLauncher() {
    UnmapViewOfFile(const_cast<const LoaderProgressBlock*>(m_view));
    CloseHandle(m_mapping);
  }
  CSample Sample() const {
    CSample sample{m_view->nCounter, m_view->nStep, {}};
    // At most 256 units are copied, stopping at the first zero, so a field with no terminator is
    // not read past.
    for (int i = 0; i < 256 && m_view->szText[i]; ++i) sample.text.push_back(m_view->szText[i]);
    return sample;
  }
  // Samples the block while the event loop runs, until the shell's start has ended.
  std::vector<CSample> SampleUntilStarted(const CShellInstallation& installation) const {
    std::vector<CSample> samples;
    testsupport::PumpUntil(
        [&] {
          samples.push_back(Sample());
          return Contains(Texts(installation.Log(), "COrbAppApp"), "App::InitInstance Successed");
        },
        std::chrono::seconds(120));
    samples.push_back(Sample());
    return samples;
  }
  CFakeLauncher m_window;
  HANDLE m_mapping = nullptr;
  const volatile LoaderProgressBlock* m_view = nullptr;
};

TEST(ShellLauncherProgram, EverySampleIsAStateTheWriterAllowsAndTheLastIsStepFour) {
  CShellInstallation installation("orbapp.exe");
  CLauncher launcher(installation);
  ASSERT_TRUE(launcher.m_view);
  CShellRun run(installation);
  std::vector<CSample> samples = launcher.SampleUntilStarted(installation);
  // The counter moves first; the step follows it.
  const std::set<std::pair<int, int>> allowed = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 4}};
  int32_t last = 0;
  for (const CSample& s : samples) {
    EXPECT_TRUE(allowed.count({s.counter, s.step})) << s.counter << "/" << s.step;
    // The counter never goes down between samples.
    EXPECT_GE(s.counter, last);
    last = s.counter;
  }
  EXPECT_EQ(samples.back().step, 4);
  EXPECT_EQ(samples.back().counter, 3);
  EXPECT_EQ(samples.back().text, u"初始化完毕，准备登录窗口...");
  EXPECT_EQ(launcher.m_window.m_closes, 0);
  ASSERT_TRUE(run.WaitForProbe());
  ASSERT_EQ(run.CloseWithWinPost(), 0);
  EXPECT_EQ(run.Wait(), 0);
}

// Started under strace, the shell leaves the counter at 0 in every sample and never closes the
// launcher.
TEST(ShellLauncherProgram, UnderADebuggerNothingIsWrittenAndNothingClosed) {
  CShellInstallation installation("orbapp.exe");
  CLauncher launcher(installation);
  ASSERT_TRUE(launcher.m_view);
  std::map<std::string, std::string> env = installation.Environment(false);
  const std::string trace = installation.Native("strace.txt");
  testsupport::CRunningProgram traced("/usr/bin/strace", {"-f", "-o", trace, installation.Program()}, env,
                                      installation.Native());
  std::vector<CSample> samples = launcher.SampleUntilStarted(installation);
  ASSERT_TRUE(Contains(Texts(installation.Log(), "COrbAppApp"), "App::InitInstance Successed"));
  for (const CSample& s : samples) EXPECT_EQ(s.counter, 0);
  testsupport::PumpFor(std::chrono::seconds(1));
  EXPECT_EQ(launcher.m_window.m_closes, 0);
  // The shell is strace's first process: its id opens the trace's first line.
  std::ifstream lines(trace);
  pid_t shell = 0;
  // strace -f starts each line with the id of the process it traced; the first line belongs to the
  // shell.
  lines >> shell;
  ASSERT_GT(shell, 0);
  // SIGTERM ends the shell; strace then exits, and Wait must not report -1.
  kill(shell, SIGTERM);
  EXPECT_NE(traced.Wait(), -1);
}

}  // namespace
