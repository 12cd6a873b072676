// Decodes one delta of a large file (made by the xdelta3 command-line tool with its default
// options) with RunVcdiffStream, as staging calls it, and with `xdelta3 -d`, side by side in
// alternating rounds after a warm-up; prints the best times, their ratio (below 1: faster
// than the tool) and the peak memory of each, every decoder run in a child process of its own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "VcdiffStream.h"

namespace {

using Clock = std::chrono::steady_clock;

// The old version: random bytes. The new one: the old with scattered edits, an inserted
// block and a moved block, so the delta copies from all over the source.
bool WriteVersions(const std::string& oldPath, const std::string& newPath, size_t megabytes) {
  std::mt19937_64 random(2026);
  std::vector<char> data(megabytes << 20);
  for (size_t i = 0; i + 8 <= data.size(); i += 8) {
    const uint64_t word = random();
    std::memcpy(&data[i], &word, 8);
  }
  FILE* oldFile = std::fopen(oldPath.c_str(), "wb");
  if (oldFile == nullptr || std::fwrite(data.data(), 1, data.size(), oldFile) != data.size() ||
      std::fclose(oldFile) != 0)
    return false;
  for (int i = 0; i < 2000; ++i) data[random() % data.size()] ^= 0x5a;
  std::vector<char> moved(data.begin() + data.size() / 3, data.begin() + data.size() / 3 + (8 << 20));
  data.erase(data.begin() + data.size() / 3, data.begin() + data.size() / 3 + (8 << 20));
  data.insert(data.end() - (1 << 20), moved.begin(), moved.end());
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
  return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const std::string base = folder + "/bench-vcdiff-" + std::to_string(getpid());
  const std::string oldPath = base + ".old", newPath = base + ".new", delta = base + ".delta";
  const std::string outDriver = base + ".out1", outTool = base + ".out2";
  if (!WriteVersions(oldPath, newPath, megabytes)) {
    std::fprintf(stderr, "cannot write the versions under %s\n", folder.c_str());
    return 1;
  }
  const auto encodeStart = Clock::now();
  if (std::system(("xdelta3 -e -f -s '" + oldPath + "' '" + newPath + "' '" + delta + "'").c_str()) != 0) {
    std::fprintf(stderr, "xdelta3 -e failed\n");
    return 1;
  }
  const double encodeSeconds = std::chrono::duration<double>(Clock::now() - encodeStart).count();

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
              FileSize(delta), encodeSeconds, exact ? "yes" : "NO");
  // The driver runs in a fork of this program: its own share is what it adds to an idle fork.
  const ChildRun idle = RunInChild([] { return true; });
  std::printf("idle fork of this program: peak RSS %ld KiB\n", idle.peakKiB);
  std::printf("RunVcdiffStream: best %.3f s, peak RSS %ld KiB (%ld KiB above the idle fork)\n", bestDriver.seconds,
              bestDriver.peakKiB, bestDriver.peakKiB - idle.peakKiB);
  std::printf("xdelta3 -d     : best %.3f s, peak RSS %ld KiB\n", bestTool.seconds, bestTool.peakKiB);
  std::printf("time ratio (driver / tool): %.3f\n", bestDriver.seconds / bestTool.seconds);
  for (const std::string& path : {oldPath, newPath, delta, outDriver, outTool}) std::remove(path.c_str());
  return exact ? 0 : 1;
}
