// Digests one file with GetFileMd5 and with md5sum, side by side, several rounds each after
// a warm-up read, and prints the best times and their ratio (below 1: faster than md5sum).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "FileMd5.h"
#include "RandomFile.h"
#include "platform/win32.h"
#include "testsupport/Md5sum.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  std::string folder = argc > 2 ? argv[2] : "/tmp";
  std::string path = folder + "/bench-md5-" + std::to_string(getpid()) + ".bin";
  if (!WriteRandomFile(path, megabytes)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::wstring widePath = win32::Utf8ToWide(path);

  const int kRounds = 5;
  double ours = 1e9, theirs = 1e9;
  std::string ourDigest, theirDigest;
  GetFileMd5(widePath);  // warm the page cache for both
  for (int round = 0; round < kRounds; ++round) {
    Clock::time_point start = Clock::now();
    theirDigest = testsupport::Md5sumOf(path);
    theirs = std::min(theirs, Seconds(start));
    start = Clock::now();
    ourDigest = win32::WideToUtf8(GetFileMd5(widePath));
    ours = std::min(ours, Seconds(start));
  }
  std::remove(path.c_str());

  std::printf("file: %zu MB, best of %d rounds\n", megabytes, kRounds);
  std::printf("GetFileMd5: %.3f s (%.0f MB/s)  %s\n", ours, megabytes / ours, ourDigest.c_str());
  std::printf("md5sum:     %.3f s (%.0f MB/s)  %s\n", theirs, megabytes / theirs, theirDigest.c_str());
  std::printf("ratio GetFileMd5 / md5sum: %.3f\n", ours / theirs);
  return ourDigest == theirDigest ? 0 : 2;
}
