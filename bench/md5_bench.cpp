// Digests one file with GetFileMd5 and with md5sum, side by side, several rounds each after
// a warm-up read, and prints the best times and their ratio (below 1: faster than md5sum).
//   bench_md5 [size in MB] [folder]   (defaults: 200, /tmp)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchArgs.h"
#include "FileMd5.h"
#include "RandomFile.h"
#include "ScratchFiles.h"
#include "platform/win32.h"
#include "testsupport/Md5sum.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(argc, argv, "[size in MB] [folder]",
                        "Digests one file of random bytes (default 200 MB) with GetFileMd5 against md5sum, best of\n"
                        "5 rounds after a warm-up read: both times and their ratio. The file is written as\n"
                        "bench-md5-<pid>.bin in the folder (default /tmp) and removed when it ends, also on Ctrl-C.",
                        2);
  if (args.HelpAsked()) return args.PrintHelp();
  long long megabytes = 200;
  std::string folder = "/tmp";
  if (!args.Known() || !args.Number(0, "size in MB", 1, 1 << 20, megabytes) || !args.Folder(1, folder))
    return CBenchArgs::kBadArguments;
  // The process id in the name keeps two benches running at once in one folder from writing the
  // same file.
  const std::string path = folder + "/bench-md5-" + std::to_string(getpid()) + ".bin";
  // The scratch object exists before the file is written, so a Ctrl-C during the write already
  // removes it; a path of 4096 bytes or more is not kept, which Complete() reports.
  const CScratchFiles scratch({path});
  if (!scratch.Complete()) {
    std::fprintf(stderr, "bench_md5: the folder's path is too long: %s\n", folder.c_str());
    return CBenchArgs::kBadArguments;
  }
  if (!WriteRandomFile(path, static_cast<size_t>(megabytes))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::wstring widePath = win32::Utf8ToWide(path);

  const int kRounds = 5;
  // Each best starts at 1e9 seconds, so the first round's time replaces it.
  double ours = 1e9, theirs = 1e9;
  std::string ourDigest, theirDigest;
  GetFileMd5(widePath);  // warm the page cache for both
  // In each round md5sum runs before GetFileMd5; the digests printed are those of the last round.
  for (int round = 0; round < kRounds; ++round) {
    Clock::time_point start = Clock::now();
    theirDigest = testsupport::Md5sumOf(path);
    theirs = std::min(theirs, Seconds(start));
    start = Clock::now();
    ourDigest = win32::WideToUtf8(GetFileMd5(widePath));
    ours = std::min(ours, Seconds(start));
  }

  std::printf("file: %lld MB, best of %d rounds\n", megabytes, kRounds);
  // MB/s is the size over the best time: 200 MB in 0.5 s prints 400.
  std::printf("GetFileMd5: %.3f s (%.0f MB/s)  %s\n", ours, megabytes / ours, ourDigest.c_str());
  std::printf("md5sum:     %.3f s (%.0f MB/s)  %s\n", theirs, megabytes / theirs, theirDigest.c_str());
  std::printf("ratio GetFileMd5 / md5sum: %.3f\n", ours / theirs);
  // Differing digests end the bench with 1, so a fast but wrong GetFileMd5 never counts as a pass.
  return ourDigest == theirDigest ? 0 : 1;
}
