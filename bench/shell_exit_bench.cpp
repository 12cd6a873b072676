// The quotes shell's end on a loaded machine: runs of the real orbapp in a copy of the sample
// installation (version 3; its home page, reports and packages on a testbed server), each
// with its home page opened ("首页", pressed through the shells' probe) and then closed as a
// user's close or a script does (WM_CLOSE to the main frame), while busy loops keep every
// processor busy. For each run: the time from the WM_CLOSE, and from the last line of the
// shell's log (its "~COrbAppApp"), to the end of its process. A process that outlives its last
// line by more than 3 s is named with the threads it still has then (name, state, where it
// waits). Prints every run, then the distribution of both times.
//   build/bench/shell_exit [runs] [busy loops] [--no-home]   (defaults: 20, one per processor)
#include <sys/stat.h>
#include <unistd.h>

#include <json/reader.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchArgs.h"
#include "EnvKit.h"
#include "platform/win32.h"
#include "shells/tests/ShellProbeMessages.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/SampleInstallation.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::SampleClients;

namespace {

constexpr auto kLastLineAllowance = std::chrono::seconds(3);

void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = testsupport::ReadFile(file);
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  testsupport::WriteFile(file, text);
}

Json::Value ParseLine(const std::string& line) {
  Json::Value value;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  if (!reader->parse(line.data(), line.data() + line.size(), &value, nullptr)) return Json::Value();
  return value;
}

// The next line of the probe of this kind ("ready" or "state").
Json::Value ProbeLine(testsupport::CChildProcess& shell, const char* kind) {
  for (int i = 0; i < 50; ++i) {
    std::string line = shell.ReadLine(std::chrono::seconds(90));
    if (line.empty()) break;
    Json::Value value = ParseLine(line);
    if (value["probe"] == kind) return value;
  }
  return Json::Value();
}

Json::Value Ask(testsupport::CChildProcess& shell, HWND probe, UINT message, WPARAM wParam = 0) {
  if (!PostMessageW(probe, message, wParam, 0)) return Json::Value();
  return ProbeLine(shell, "state");
}

off_t FileSize(const fs::path& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string ReadTrimmed(const fs::path& file) {
  std::string text = testsupport::ReadFile(file);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The threads a process still has: name, state and the kernel function it waits in.
std::string Threads(pid_t pid) {
  std::string all;
  std::error_code ec;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string stat = ReadTrimmed(task.path() / "stat");
    const size_t close = stat.rfind(')');
    const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
    all += "    " + task.path().filename().string() + " " + ReadTrimmed(task.path() / "comm") + " " + state + " " +
           ReadTrimmed(task.path() / "wchan") + "\n";
  }
  return all;
}

struct Run {
  double fromClose = -1;     // WM_CLOSE posted to the process gone
  double fromLastLine = -1;  // the shell's last log line to the process gone
  std::string lastLine;
  std::string threadsLeft;  // when it outlived its last line by more than the allowance
};

class CBench {
 public:
  bool SetUp();
  bool RunOnce(bool openHome, Run& run);

 private:
  testsupport::CTempFolder m_temp{"shell-exit-bench"};
  std::unique_ptr<testbed::CTestbedProcess> m_server;
  fs::path m_install;
};

bool CBench::SetUp() {
  const testsupport::CSampleLayout& layout = testsupport::CSampleLayout::Get(SampleClients::kShells);
  if (!layout.Ready()) return false;
  const fs::path served = m_temp.Path() / "served";
  testsupport::CopySamplePacks(served / "packs", SampleClients::kShells);
  fs::copy(SUITE_SOURCE_DIR "/testbed/data/web", served / "web", fs::copy_options::recursive);
  fs::copy(SUITE_SOURCE_DIR "/testbed/data/pk/datacentre", served / "datacentre", fs::copy_options::recursive);
  m_server = std::make_unique<testbed::CTestbedProcess>(served.string());
  if (!m_server->Start()) return false;
  m_install = m_temp.Path() / "inst";
  testsupport::CopySampleVersion(3, m_install, m_server->Url("/packs"), SampleClients::kShells);
  // The layout names a stand-in server; this installation's pages and reports come from ours.
  Replace(m_install / "config/EnvKit.ini", "http://127.0.0.1:9", m_server->Url());
  Replace(m_install / "config/datahub/datahub.ini", "http://127.0.0.1:9", m_server->Url());
  for (const char* config : {"config/app_cfg.xml", "tradeConfig/app_cfg.xml"})
    Replace(m_install / config, " sample</object_name>", " exit bench " + std::to_string(getpid()) + "</object_name>");
  fs::copy_file(SUITE_TEST_BIN_DIR "/shell_probe.so", m_install / "shell_probe.so");
  fs::create_directories(m_temp.Path() / "user");
  fs::permissions(m_temp.Path() / "user", fs::perms::owner_all, fs::perm_options::replace);
  testsupport::WriteFile(m_temp.Path() / "script", "");
  return true;
}

bool CBench::RunOnce(bool openHome, Run& run) {
  const fs::path log = m_install / "Logs" / "Runtime.log";
  testsupport::ChildOptions options;
  options.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                         {"PLATFORM_MESSAGEBOX_SCRIPT", (m_temp.Path() / "script").string()},
                         {"MISCKIT_USER_DIR", (m_temp.Path() / "user").string()},
                         {"MISCKIT_DPI", "96"},
                         {"LD_PRELOAD", (m_install / "shell_probe.so").string()}};
  options.workingFolder = m_install.string();
  testsupport::CChildProcess shell((m_install / "orbapp.exe").string(), {}, options);
  Json::Value ready = ProbeLine(shell, "ready");
  HWND probe = win32::IntToHandle(ready["window"].asInt());
  if (!probe) return false;
  if (openHome) {
    Ask(shell, probe, kProbeClick, ENVKIT_BUTTON_HOME);
    const bool shown = testsupport::WaitUntil(
        [&] {
          Json::Value state = Ask(shell, probe, kProbeState);
          return state["pages"].size() == 1 && state["pages"][0]["painted"].asBool();
        },
        std::chrono::seconds(60), std::chrono::milliseconds(100));
    if (!shown) return false;
  }
  HWND frame = win32::IntToHandle(Ask(shell, probe, kProbeState)["frame"].asInt());
  if (!frame) return false;

  off_t size = FileSize(log);
  const auto closed = Clock::now();
  auto lastChange = closed;
  if (!PostMessageW(frame, WM_CLOSE, 0, 0)) return false;
  bool named = false;
  while (shell.Running()) {
    const auto now = Clock::now();
    const off_t now_size = FileSize(log);
    if (now_size != size) {
      size = now_size;
      lastChange = now;
    }
    if (!named && now - lastChange > kLastLineAllowance) {
      named = true;
      run.threadsLeft = Threads(shell.Pid());
    }
    if (now - closed > std::chrono::seconds(60)) {
      shell.Kill();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto ended = Clock::now();
  if (FileSize(log) != size) lastChange = ended;  // a line that came with the end
  run.fromClose = std::chrono::duration<double>(ended - closed).count();
  run.fromLastLine = std::chrono::duration<double>(ended - lastChange).count();
  std::string text = ReadTrimmed(log);
  run.lastLine = text.substr(text.rfind('\n') + 1);
  testsupport::EndProgramsIn(m_install);  // the silent updater, should one be left
  return true;
}

// Busy loops, one process each, for the time of the object.
class CBusyLoops {
 public:
  explicit CBusyLoops(int count) {
    for (int i = 0; i < count; ++i)
      m_loops.emplace_back("sh", std::vector<std::string>{"-c", "while :; do :; done"},
                           testsupport::Quiet(testsupport::OnPath()));
  }
  ~CBusyLoops() {
    for (auto& loop : m_loops) loop.Kill();
  }

 private:
  std::vector<testsupport::CChildProcess> m_loops;
};

void PrintDistribution(const char* what, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto at = [&](double share) { return values[std::min(values.size() - 1, size_t(share * values.size()))]; };
  std::printf("%s: min %.3f s, median %.3f s, 90th percentile %.3f s, max %.3f s\n", what, values.front(), at(0.5),
              at(0.9), values.back());
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[runs] [busy loops] [--no-home]",
      "The quotes shell's end on a loaded machine: runs of the real orbapp (default 20) in a copy of the\n"
      "sample installation, each with its home page open (not with --no-home) and then closed by\n"
      "WM_CLOSE, beside busy loops (default one per processor); the time from the close and from its\n"
      "last log line to the end of its process, every run and their distribution, and the threads of a\n"
      "process that outlives its last line by more than 3 s. No reference program.",
      2, {"--no-home"});
  if (args.HelpAsked()) return args.PrintHelp();
  int runs = 20, busy = static_cast<int>(std::thread::hardware_concurrency());
  if (!args.Known() || !args.Number(0, "number of runs", 1, 10000, runs) ||
      !args.Number(1, "number of busy loops", 0, 1024, busy))
    return CBenchArgs::kBadArguments;
  const bool openHome = !args.Flag("--no-home");

  setvbuf(stdout, nullptr, _IOLBF, 0);  // the lines between the programs' own output
  CBench bench;
  if (!bench.SetUp()) {
    std::fprintf(stderr, "shell_exit: the sample installation or its server could not be set up\n");
    return 1;
  }
  std::printf("%d runs of orbapp%s, closed by WM_CLOSE beside %d busy loops (%u processors)\n", runs,
              openHome ? " with its home page open" : "", busy, std::thread::hardware_concurrency());
  CBusyLoops loops(busy);
  std::vector<double> fromClose, fromLastLine;
  int late = 0;
  for (int i = 0; i < runs; ++i) {
    Run run;
    if (!bench.RunOnce(openHome, run)) {
      std::fprintf(stderr, "shell_exit: run %d did not show its main frame%s\n", i + 1,
                   openHome ? " with the home page" : "");
      return 1;
    }
    std::printf("run %2d: gone %.3f s after WM_CLOSE, %.3f s after its last line (%s)\n", i + 1, run.fromClose,
                run.fromLastLine, run.lastLine.c_str());
    if (!run.threadsLeft.empty()) {
      ++late;
      std::printf("  still running %lld s after its last line, with the threads (id name state wait):\n%s",
                  static_cast<long long>(kLastLineAllowance.count()), run.threadsLeft.c_str());
    }
    fromClose.push_back(run.fromClose);
    fromLastLine.push_back(run.fromLastLine);
  }
  PrintDistribution("WM_CLOSE to the process gone", fromClose);
  PrintDistribution("last log line to the process gone", fromLastLine);
  std::printf("processes gone more than %lld s after their last line: %d of %d\n",
              static_cast<long long>(kLastLineAllowance.count()), late, runs);
  return 0;
}
