// Decodes one delta of a large file (made by the xdelta3 command-line tool with its default
// options) with RunVcdiffStream, as staging calls it, and with `xdelta3 -d`, side by side in
// alternating rounds after a warm-up; prints the best times, their ratio (below 1: faster
// than the tool) and the peak memory of each, every decoder run in a child process of its own.
//   bench_vcdiff [size in MB] [folder]   (defaults: 100, /tmp)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "BenchArgs.h"
#include "ChildRun.h"
#include "ScratchFiles.h"
#include "VcdiffStream.h"

namespace {

// The versions are made in memory, about twice the file at the peak: a size stays within a
// third of the machine's memory, so the bench never runs into the memory's end.
long long MostMegabytes() {
  const long long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 1024;
  return std::max(1LL, std::min(16384LL, pages / 3 * pageSize >> 20));
}

// The old version: random bytes. The new one: the old with scattered edits, an inserted
// block and a moved block, so the delta copies from all over the source. The moved block
// (8 MiB, at most a quarter of the file) goes from a third of the file to 1 MiB before its
// end (or a quarter of what is left, when that is less), so every size from 1 MB works.
bool WriteVersions(const std::string& oldPath, const std::string& newPath, size_t megabytes) {
  std::mt19937_64 random(2026);
  std::vector<char> data(megabytes << 20);
  const size_t moving = std::min<size_t>(8 << 20, data.size() / 4);
  const size_t from = data.size() / 3;
  for (size_t i = 0; i + 8 <= data.size(); i += 8) {
    const uint64_t word = random();
    std::memcpy(&data[i], &word, 8);
  }
  FILE* oldFile = std::fopen(oldPath.c_str(), "wb");
  if (oldFile == nullptr || std::fwrite(data.data(), 1, data.size(), oldFile) != data.size() ||
      std::fclose(oldFile) != 0)
    return false;
  for (int i = 0; i < 2000; ++i) data[random() % data.size()] ^= 0x5a;
  std::vector<char> moved(data.begin() + from, data.begin() + from + moving);
  data.erase(data.begin() + from, data.begin() + from + moving);
  data.insert(data.end() - std::min<size_t>(1 << 20, data.size() / 4), moved.begin(), moved.end());
  data.insert(data.begin() + data.size() / 2, 100000, 'x');
  FILE* newFile = std::fopen(newPath.c_str(), "wb");
  return newFile != nullptr && std::fwrite(data.data(), 1, data.size(), newFile) == data.size() &&
         std::fclose(newFile) == 0;
}

bool DecodeWithDriver(const std::string& delta, const std::string& source, const std::string& output) {
  FILE* in = std::fopen(delta.c_str(), "rb");
  FILE* src = std::fopen(source.c_str(), "rb");
  FILE* out = std::fopen(output.c_str(), "wb");
  bool ok = in && src && out && RunVcdiffStream(0, in, src, out, 4096) == 0;
  for (FILE* f : {in, src})
    if (f) std::fclose(f);
  if (out && std::fclose(out) != 0) ok = false;
  return ok;
}

bool DecodeWithTool(const std::string& delta, const std::string& source, const std::string& output) {
  execlp("xdelta3", "xdelta3", "-d", "-f", "-s", source.c_str(), delta.c_str(), output.c_str(), nullptr);
  return false;
}

long FileSize(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

bool SameFiles(const std::string& a, const std::string& b) {
  return RunInChild([&] {
           execlp("cmp", "cmp", "-s", a.c_str(), b.c_str(), nullptr);
           return false;
         })
      .ok;
}

// Writes the versions and the delta, then measures; the files are the caller's to remove.
int Measure(size_t megabytes, const std::string& folder, const std::string& base) {
  const std::string oldPath = base + ".old", newPath = base + ".new", delta = base + ".delta";
  const std::string outDriver = base + ".out1", outTool = base + ".out2";
  if (!WriteVersions(oldPath, newPath, megabytes)) {
    std::fprintf(stderr, "cannot write the versions under %s\n", folder.c_str());
    return 1;
  }
  const ChildRun encode = RunInChild([&] {
    execlp("xdelta3", "xdelta3", "-e", "-f", "-s", oldPath.c_str(), newPath.c_str(), delta.c_str(), nullptr);
    return false;
  });
  if (!encode.ok) {
    std::fprintf(stderr, "xdelta3 -e failed\n");
    return 1;
  }

  const int rounds = 5;
  ChildRun bestDriver, bestTool;
  for (int round = 0; round <= rounds; ++round) {  // round 0 warms the page cache
    const ChildRun driver = RunInChild([&] { return DecodeWithDriver(delta, oldPath, outDriver); });
    const ChildRun tool = RunInChild([&] { return DecodeWithTool(delta, oldPath, outTool); });
    if (round == 0) continue;
    if (!KeepBest(bestDriver, driver) || !KeepBest(bestTool, tool)) {
      std::fprintf(stderr, "a decoder failed (driver %d, tool %d)\n", driver.ok, tool.ok);
      return 1;
    }
  }
  const bool exact = SameFiles(outDriver, newPath) && SameFiles(outTool, newPath);
  std::printf("file %zu MB, delta %ld bytes (encoded by xdelta3 in %.2f s), outputs byte-exact: %s\n", megabytes,
              FileSize(delta), encode.seconds, exact ? "yes" : "NO");
  // The driver runs in a fork of this program: its own share is what it adds to an idle fork.
  const ChildRun idle = RunInChild([] { return true; });
  std::printf("idle fork of this program: peak RSS %ld KiB\n", idle.peakKiB);
  std::printf("RunVcdiffStream: best %.3f s, peak RSS %ld KiB (%ld KiB above the idle fork)\n", bestDriver.seconds,
              bestDriver.peakKiB, bestDriver.peakKiB - idle.peakKiB);
  std::printf("xdelta3 -d     : best %.3f s, peak RSS %ld KiB\n", bestTool.seconds, bestTool.peakKiB);
  std::printf("time ratio (driver / tool): %.3f\n", bestDriver.seconds / bestTool.seconds);
  return exact ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(argc, argv, "[size in MB] [folder]",
                        "Decodes one delta of a file (default 100 MB) with RunVcdiffStream, as staging does, against\n"
                        "`xdelta3 -d`, each run in a child process: best times, their ratio, peak memory. The two\n"
                        "versions, the delta (made by `xdelta3 -e`) and both outputs are written as\n"
                        "bench-vcdiff-<pid>.* in the folder (default /tmp) and removed when it ends, also on Ctrl-C.",
                        2);
  if (args.HelpAsked()) return args.PrintHelp();
  long long megabytes = 100;
  std::string folder = "/tmp";
  if (!args.Known() || !args.Number(0, "size in MB", 1, MostMegabytes(), megabytes) || !args.Folder(1, folder))
    return CBenchArgs::kBadArguments;
  const std::string base = folder + "/bench-vcdiff-" + std::to_string(getpid());
  const CScratchFiles scratch({base + ".old", base + ".new", base + ".delta", base + ".out1", base + ".out2"});
  if (!scratch.Complete()) {
    std::fprintf(stderr, "bench_vcdiff: the folder's path is too long: %s\n", folder.c_str());
    return CBenchArgs::kBadArguments;
  }
  try {
    return Measure(static_cast<size_t>(megabytes), folder, base);
  } catch (const std::exception& error) {  // such as too little memory for the versions
    std::fprintf(stderr, "bench_vcdiff: %s\n", error.what());
    return 1;
  }
}
