// The quotes shell's start against bare Qt programs, offscreen, side by side: the time from
// starting the process to its main frame shown (the shell writes "App::InitInstance
// Successed" right after the show; the bare programs print "shown"), medians of the runs and
// their ratios. The anchor is what any program with an embedded Chromium must do: start Qt
// WebEngine's profile with a disk cache, then show a main window (aim: the shell at most 1.3
// times it); the bare window alone is shown beside. Then, after 2 s idle, the memory of each:
// the program's VmRSS and VmHWM, and the VmRSS of its engine sub-processes.
//   build/bench/shell_start_bench [runs]   (default 5)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchArgs.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Finds the line that starts with the field name and a colon in /proc/<pid>/status; atol skips the
// spaces and stops at " kB", so "VmRSS:   123456 kB" gives 123456. It gives -1 when the process is
// gone or has no such field.
long StatusKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

// The VmRSS of the engine's sub-processes below `root` (Qt WebEngine's helper processes).
long EngineProcessesKiB(pid_t root) {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only the numeric entries of /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    std::getline(stat, text);
    // The name lies between the first '(' and the last ')', since a name can itself hold spaces or
    // parentheses.
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const pid_t pid = std::atoi(name.c_str());
    names[pid] = text.substr(open + 1, close - open - 1);
    // After ')' come a space, the state letter and a space, so close + 4 is where the parent id
    // starts: in "812 (x) S 45 ..." it points at "45".
    parents[pid] = std::atoi(text.c_str() + close + 4);  // ") S <ppid>"
  }
  long total = 0;
  for (const auto& [pid, name] : names) {
    if (name.rfind("QtWebEngine", 0) != 0) continue;
    pid_t up = parents[pid];
    while (up > 1 && up != root) up = parents.count(up) ? parents[up] : 0;
    // A helper that ended after the snapshot reads -1 and counts as 0.
    if (up == root) total += std::max(0L, StatusKiB(pid, "VmRSS"));
  }
  return total;
}

// The search goes on from at + 1, so overlapping matches are counted too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// seconds stays -1 when the window was never seen shown; the memory values are in KiB.
struct Run {
  double seconds = -1;
  long rss = -1, hwm = -1, engine = 0;
};

// The 2 s wait lets start-up work settle, so the memory is read from an idle program.
void Measure(Run& run, pid_t pid) {
  std::this_thread::sleep_for(std::chrono::seconds(2));
  run.rss = StatusKiB(pid, "VmRSS");
  run.hwm = StatusKiB(pid, "VmHWM");
  run.engine = EngineProcessesKiB(pid);
}

// For an even count this takes the upper of the two middle values: with 4 values it takes index 2.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The bare programs need their output read for the "shown" line; the shell's output goes to
// output.txt in the temp folder.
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
  // The log stays in the installation across runs, so the lines already there are counted first.
  // After two runs before is 2, and this run counts as shown only when a third line appears.
  const size_t before = fs::exists(log) ? Count(testsupport::ReadFile(log), shown) : 0;
  Run run;
  const auto start = Clock::now();
  testsupport::CChildProcess shell((install / "orbapp.exe").string(), {}, Options(install, temp, false));
  // Polls every 2 ms for up to 120 s, so the time includes up to one poll interval and the log's
  // read.
  if (testsupport::WaitUntil([&] { return fs::exists(log) && Count(testsupport::ReadFile(log), shown) > before; },
                             std::chrono::seconds(120), std::chrono::milliseconds(2)))
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Measure(run, shell.Pid());
  // Closes the shell by its window title and pid, then gives it 30 s to end before killing it.
  testsupport::RunProgram(std::string(SUITE_BIN_DIR) + "/winpost",
                          {"--title", "青川终端", "--pid", std::to_string(shell.Pid()), "WM_CLOSE"});
  if (shell.Wait(std::chrono::seconds(30)) < 0) shell.Kill();
  return run;
}

// The bare window, or with `engineFolder` the engine's profile first.
Run StartBare(const fs::path& temp, const fs::path& engineFolder = {}) {
  Run run;
  std::vector<std::string> args;
  if (!engineFolder.empty()) args = {"--engine", engineFolder.string()};
  const auto start = Clock::now();
  testsupport::CChildProcess bare(std::string(SUITE_BUILD_DIR) + "/bench/shell_start_bare", args,
                                  Options(temp, temp, true));
  // Any first line other than "shown", or none within 60 s, leaves seconds at -1.
  if (bare.ReadLine(std::chrono::seconds(60)) == "shown")
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Measure(run, bare.Pid());
  bare.Stop(std::chrono::seconds(10));
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[runs]",
      "The quotes shell's start (process start to its main frame shown, offscreen) in a laid-out sample\n"
      "installation, against a bare Qt program that starts Qt WebEngine's profile and shows a\n"
      "QMainWindow, and the bare window alone (default 5 runs): medians, ratios, then each one's memory.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int runs = 5;
  if (!args.Known() || !args.Number(0, "number of runs", 1, 10000, runs)) return CBenchArgs::kBadArguments;
  testsupport::CTempFolder temp("shell-start-bench");
  const fs::path layout = temp.Path() / "layout";
  // The layout script builds the sample installation's versions into layout; a nonzero exit ends
  // the bench.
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
  // The empty message-box script and the owner-only user folder are the paths that Options passes
  // to every program.
  testsupport::WriteFile(temp.Path() / "script", "");
  fs::create_directories(temp.Path() / "user");
  fs::permissions(temp.Path() / "user", fs::perms::owner_all, fs::perm_options::replace);

  std::vector<double> shellTimes, engineTimes, bareTimes;
  Run shellLast, engineLast, bareLast;
  // Each round starts the three programs one after another, in the same order. The engine folder
  // is kept across rounds, so every round after the first starts with the cache and storage left
  // by the round before.
  for (int i = 0; i < runs; ++i) {
    Run shell = StartShell(install, temp.Path());
    Run engine = StartBare(temp.Path(), temp.Path() / "engine");
    Run bare = StartBare(temp.Path());
    // One failed start ends the bench, and the failing program shows -1.
    if (shell.seconds < 0 || engine.seconds < 0 || bare.seconds < 0) {
      std::fprintf(stderr, "shell_start_bench: run %d failed (shell %.3f s, engine %.3f s, bare %.3f s)\n", i + 1,
                   shell.seconds, engine.seconds, bare.seconds);
      return 1;
    }
    std::printf("run %d: orbapp %.3f s, Qt WebEngine profile and window %.3f s, bare Qt window %.3f s\n", i + 1,
                shell.seconds, engine.seconds, bare.seconds);
    shellTimes.push_back(shell.seconds);
    engineTimes.push_back(engine.seconds);
    bareTimes.push_back(bare.seconds);
    // Only the last round's memory is reported.
    shellLast = shell;
    engineLast = engine;
    bareLast = bare;
  }
  const double shellMedian = Median(shellTimes), engineMedian = Median(engineTimes), bareMedian = Median(bareTimes);
  std::printf(
      "start to main frame shown, median of %d: orbapp %.3f s, Qt WebEngine profile and window %.3f s, "
      "bare Qt window %.3f s\n",
      runs, shellMedian, engineMedian, bareMedian);
  // A shell median of 2.6 s against an engine median of 2.0 s prints 1.30, which just meets the
  // aim.
  std::printf("ratio to the engine anchor %.2f (aim <= 1.3); to the bare window %.2f\n", shellMedian / engineMedian,
              shellMedian / bareMedian);
  auto memory = [](const char* name, const Run& run) {
    std::printf("after 2 s idle, %s: VmRSS %ld KiB, VmHWM %ld KiB; engine sub-processes VmRSS %ld KiB\n", name, run.rss,
                run.hwm, run.engine);
  };
  memory("orbapp", shellLast);
  memory("Qt WebEngine profile and window", engineLast);
  memory("bare Qt window", bareLast);
  return 0;
}
