// The quotes shell's start against a bare Qt program, offscreen, side by side: the time from
// starting the process to its main frame shown (the shell writes "App::InitInstance
// Successed" right after the show; the bare program prints "shown"), medians of the runs and
// their ratio (aim: at most 3); then VmRSS and VmHWM of each after 2 s idle.
//   build/bench/shell_start_bench [runs]   (default 5)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

long StatusKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Run {
  double seconds = -1;
  long rss = -1, hwm = -1;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

testsupport::ChildOptions Options(const fs::path& folder, const fs::path& temp, bool readOutput) {
  testsupport::ChildOptions options;
  options.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                         {"PLATFORM_MESSAGEBOX_SCRIPT", (temp / "script").string()},
                         {"MISCKIT_USER_DIR", (temp / "user").string()},
                         {"MISCKIT_DPI", "96"}};
  options.workingFolder = folder.string();
  options.readOutput = readOutput;
  if (!readOutput) options.outputFile = (temp / "output.txt").string();
  return options;
}

Run StartShell(const fs::path& install, const fs::path& temp) {
  const fs::path log = install / "Logs" / "Runtime.log";
  const std::string shown = "App::InitInstance Successed";
  const size_t before = fs::exists(log) ? Count(testsupport::ReadFile(log), shown) : 0;
  Run run;
  const auto start = Clock::now();
  testsupport::CChildProcess shell((install / "orbapp.exe").string(), {}, Options(install, temp, false));
  if (testsupport::WaitUntil([&] { return fs::exists(log) && Count(testsupport::ReadFile(log), shown) > before; },
                             std::chrono::seconds(120), std::chrono::milliseconds(2)))
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  run.rss = StatusKiB(shell.Pid(), "VmRSS");
  run.hwm = StatusKiB(shell.Pid(), "VmHWM");
  testsupport::RunProgram(std::string(SUITE_BIN_DIR) + "/winpost",
                          {"--title", "青川终端", "--pid", std::to_string(shell.Pid()), "WM_CLOSE"});
  if (shell.Wait(std::chrono::seconds(30)) < 0) shell.Kill();
  return run;
}

Run StartBare(const fs::path& temp) {
  Run run;
  const auto start = Clock::now();
  testsupport::CChildProcess bare(std::string(SUITE_BUILD_DIR) + "/bench/shell_start_bare", {},
                                  Options(temp, temp, true));
  if (bare.ReadLine(std::chrono::seconds(60)) == "shown")
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  run.rss = StatusKiB(bare.Pid(), "VmRSS");
  run.hwm = StatusKiB(bare.Pid(), "VmHWM");
  bare.Kill();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  testsupport::CTempFolder temp("shell-start-bench");
  const fs::path layout = temp.Path() / "layout";
  auto laid = testsupport::RunProgram(
      "bash",
      {SUITE_SOURCE_DIR "/testbed/sample/lay-out-sample", SUITE_BUILD_DIR, layout.string(), "http://127.0.0.1:9/packs"},
      testsupport::Quiet(testsupport::OnPath()));
  if (laid.code != 0) {
    std::fprintf(stderr, "shell_start_bench: lay-out-sample failed\n");
    return 1;
  }
  const fs::path install = temp.Path() / "inst";
  fs::copy(layout / "versions" / "3", install, fs::copy_options::recursive);
  testsupport::WriteFile(install / "config" / "ForbidUpdate.txt", "");  // its updater stops at once
  testsupport::WriteFile(temp.Path() / "script", "");
  fs::create_directories(temp.Path() / "user");
  fs::permissions(temp.Path() / "user", fs::perms::owner_all, fs::perm_options::replace);

  std::vector<double> shellTimes, bareTimes;
  Run shellLast, bareLast;
  for (int i = 0; i < runs; ++i) {
    Run shell = StartShell(install, temp.Path());
    Run bare = StartBare(temp.Path());
    if (shell.seconds < 0 || bare.seconds < 0) {
      std::fprintf(stderr, "shell_start_bench: run %d failed (shell %.3f s, bare %.3f s)\n", i + 1, shell.seconds,
                   bare.seconds);
      return 1;
    }
    std::printf("run %d: orbapp %.3f s, bare Qt %.3f s\n", i + 1, shell.seconds, bare.seconds);
    shellTimes.push_back(shell.seconds);
    bareTimes.push_back(bare.seconds);
    shellLast = shell;
    bareLast = bare;
  }
  const double shellMedian = Median(shellTimes), bareMedian = Median(bareTimes);
  std::printf("start to main frame shown, median of %d: orbapp %.3f s, bare Qt %.3f s, ratio %.2f (aim <= 3)\n", runs,
              shellMedian, bareMedian, shellMedian / bareMedian);
  std::printf("after 2 s idle: orbapp VmRSS %ld KiB, VmHWM %ld KiB; bare Qt VmRSS %ld KiB, VmHWM %ld KiB\n",
              shellLast.rss, shellLast.hwm, bareLast.rss, bareLast.hwm);
  return 0;
}
