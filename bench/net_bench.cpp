// Downloads one file from the testbed server over loopback with CNet::Download and with
// curl -o, each in a child process of its own, alternating for several rounds, and prints the
// best wall times, their ratio (above 1: CNet is slower) and each child's peak resident memory.
//   bench_net [size in MB] [folder]   (defaults: 500, /tmp)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchArgs.h"
#include "CNet.h"
#include "RandomFile.h"
#include "ScratchFiles.h"
#include "platform/win32.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  bool ok = false;
  double seconds = 0;
  long peakKiB = 0;
};

// Runs body in a forked child; the child's exit status, wall time and peak memory.
Run InChild(const std::function<bool()>& body) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

bool SameFile(const std::string& a, const std::string& b) {
  return testsupport::RunProgram("cmp", {"-s", a, b}, testsupport::OnPath()).code == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(argc, argv, "[size in MB] [folder]",
                        "Downloads one file of random bytes (default 500 MB) from a testbed-server over loopback with\n"
                        "CNet::Download against `curl -o`, each in a child process, best of 3: times, their ratio and\n"
                        "peak memory. Works in bench-net-<pid>/ in the folder (default /tmp), removed when it ends.",
                        2);
  if (args.HelpAsked()) return args.PrintHelp();
  long long megabytes = 500;
  std::string folder = "/tmp";
  if (!args.Known() || !args.Number(0, "size in MB", 1, 1 << 20, megabytes) || !args.Folder(1, folder))
    return CBenchArgs::kBadArguments;
  const std::string dir = folder + "/bench-net-" + std::to_string(getpid());
  const CScratchTree scratch(dir);
  std::filesystem::create_directories(dir + "/data");
  const std::string source = dir + "/data/package.zip";
  if (!WriteRandomFile(source, static_cast<size_t>(megabytes))) {
    std::fprintf(stderr, "cannot write %s\n", source.c_str());
    return 1;
  }
  testbed::CTestbedProcess server(dir + "/data");
  if (!server.Start()) {
    std::fprintf(stderr, "cannot start the testbed server\n");
    return 1;
  }
  const std::string url = server.Url("/package.zip");
  const std::string byCNet = dir + "/cnet.zip", byCurl = dir + "/curl.zip";

  // Warm the page cache so neither side pays for the first read of the source.
  testsupport::ChildOptions toNowhere = testsupport::OnPath();
  toNowhere.outputFile = "/dev/null";
  testsupport::RunProgram("cat", {source}, toNowhere);

  constexpr int kRounds = 3;
  Run cnet, curl;
  cnet.seconds = curl.seconds = 1e9;
  bool allOk = true;
  for (int round = 0; round < kRounds; ++round) {
    const Run c = InChild([&] {
      CNet net;
      bool resume = false;
      return net.Download(win32::Utf8ToWide(url), L"", win32::Utf8ToWide(byCNet), nullptr, 0, resume, nullptr);
    });
    const Run k = InChild([&] {
      execlp("curl", "curl", "-s", "-f", "--noproxy", "*", "-o", byCurl.c_str(), url.c_str(), nullptr);
      return false;
    });
    allOk = allOk && c.ok && k.ok;
    if (c.seconds < cnet.seconds) cnet = c;
    if (k.seconds < curl.seconds) curl = k;
  }
  cnet.ok = curl.ok = allOk;
  server.Stop();

  const bool identical = cnet.ok && curl.ok && SameFile(source, byCNet) && SameFile(source, byCurl);
  std::printf("download of %lld MB over loopback from testbed-server, best of %d\n", megabytes, kRounds);
  std::printf("  CNet::Download  %7.3f s  %6.0f MB/s  peak RSS %6ld KiB\n", cnet.seconds, megabytes / cnet.seconds,
              cnet.peakKiB);
  std::printf("  curl -o         %7.3f s  %6.0f MB/s  peak RSS %6ld KiB\n", curl.seconds, megabytes / curl.seconds,
              curl.peakKiB);
  std::printf("  time ratio CNet/curl: %.2f   files identical to the source: %s\n", cnet.seconds / curl.seconds,
              identical ? "yes" : "NO");
  return identical ? 0 : 1;
}
