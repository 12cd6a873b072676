// Stages one package of 200 files (100 MB unpacked, deflated as mkpackages deflates) with
// COpFile::UpdateToReadyDir, as the update pass stages it, and unpacks the same archive with
// `unzip -q` into an empty folder, side by side in alternating rounds after a warm-up. Prints
// the best times, their ratio (staging / unzip) and the peak memory of each, every run in a
// child process of its own; the staged tree must equal unzip's.
//   bench_staging [size in MB] [files] [folder]   (defaults: 100, 200, /tmp)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchArgs.h"
#include "COpFile.h"
#include "ChildRun.h"
#include "CZipWriter.h"
#include "ScratchFiles.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;
// Program-like content: runs of a small vocabulary (compressible, as code and resources are)
// mixed with random bytes (as compressed images are); about 2:1 under deflate.
std::string FileContent(size_t size, std::mt19937_64& random) {
  static const char* const kWords[] = {"mov", "push", "call", "quote", "price", "0000", "\x90\x90", "ret\n"};
  std::string data;
  data.reserve(size);
  while (data.size() < size) {
    if (random() % 2) {
      for (int i = 0; i < 64; ++i) data += kWords[random() % 8];
    } else {
      for (int i = 0; i < 32; ++i) {
        const uint64_t word = random();
        data.append(reinterpret_cast<const char*>(&word), 8);
      }
    }
  }
  data.resize(size);
  return data;
}

bool WritePackage(const std::string& zipPath, size_t megabytes, int files) {
  std::mt19937_64 random(2026);
  CZipWriter zip;
  if (!zip.Create(zipPath)) return false;
  const size_t each = (megabytes << 20) / static_cast<size_t>(files);
  for (int n = 0; n < files; ++n) {
    const std::string name = "module" + std::to_string(n % 10) + "/file" + std::to_string(n) + ".dll";
    if (!zip.AddFile(name, FileContent(each, random), 0644, 1700000000)) return false;
  }
  return zip.Close();
}

bool StageWithUpdater(const std::string& zip, const std::string& install) {
  COpFile op;
  const std::wstring dir = win32::Utf8ToWide(install);
  return op.UpdateToReadyDir({win32::Utf8ToWide(zip)}, dir, dir + L"\\update\\unzip", dir + L"\\update\\ready");
}

bool UnpackWithTool(const std::string& zip, const std::string& folder) {
  execlp("unzip", "unzip", "-q", "-o", zip.c_str(), "-d", folder.c_str(), nullptr);
  return false;
}

void Fresh(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
}

bool SameTrees(const std::string& a, const std::string& b) {
  return std::system(("diff -r -q '" + a + "' '" + b + "' > /dev/null").c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[size in MB] [files] [folder]",
      "Stages one package (default 100 MB unpacked in 200 files, deflated as mkpackages does) with\n"
      "COpFile::UpdateToReadyDir against `unzip -q`, each run in a child process, best of 5: times,\n"
      "their ratio and peak memory; the staged tree must equal unzip's. Works in bench-staging-<pid>*\n"
      "in the folder (default /tmp), removed when it ends.",
      3);
  if (args.HelpAsked()) return args.PrintHelp();
  long long megabytes = 100, files = 200;
  std::string folder = "/tmp";
  if (!args.Known() || !args.Number(0, "size in MB", 1, 16384, megabytes) ||
      !args.Number(1, "number of files", 1, 100000, files) || !args.Folder(2, folder))
    return CBenchArgs::kBadArguments;
  // Each file is made in memory before it is deflated.
  if (megabytes > 1024 * files) {
    std::fprintf(stderr, "bench_staging: at most 1024 MB a file: give more files for %lld MB\n", megabytes);
    return CBenchArgs::kBadArguments;
  }
  const std::string base = folder + "/bench-staging-" + std::to_string(getpid());
  const std::string zip = base + ".zip", install = base + "-install", unzipped = base + "-unzip";
  const CScratchTree zipGoes(zip), installGoes(install), unzippedGoes(unzipped);
  if (!WritePackage(zip, static_cast<size_t>(megabytes), static_cast<int>(files))) {
    std::fprintf(stderr, "cannot write the package under %s\n", folder.c_str());
    return 1;
  }

  const int rounds = 5;
  ChildRun bestStaging, bestTool;
  for (int round = 0; round <= rounds; ++round) {  // round 0 warms the page cache
    Fresh(install);
    const ChildRun staging = RunInChild([&] { return StageWithUpdater(zip, install); });
    Fresh(unzipped);
    const ChildRun tool = RunInChild([&] { return UnpackWithTool(zip, unzipped); });
    if (round == 0) continue;
    if (!KeepBest(bestStaging, staging) || !KeepBest(bestTool, tool)) {
      std::fprintf(stderr, "an unpacking failed (staging %d, unzip %d)\n", staging.ok, tool.ok);
      return 1;
    }
  }
  const bool same = SameTrees(install + "/update/ready", unzipped);
  std::error_code ec;
  std::printf("package: %lld files, %lld MB unpacked, %.1f MB deflated; staged tree equals unzip's: %s\n", files,
              megabytes, static_cast<double>(fs::file_size(zip, ec)) / (1 << 20), same ? "yes" : "NO");
  // Staging runs in a fork of this program: its own share is what it adds to an idle fork.
  const ChildRun idle = RunInChild([] { return true; });
  std::printf("idle fork of this program: peak RSS %ld KiB\n", idle.peakKiB);
  std::printf("COpFile staging: best %.3f s, peak RSS %ld KiB (%ld KiB above the idle fork)\n", bestStaging.seconds,
              bestStaging.peakKiB, bestStaging.peakKiB - idle.peakKiB);
  std::printf("unzip -q       : best %.3f s, peak RSS %ld KiB\n", bestTool.seconds, bestTool.peakKiB);
  std::printf("time ratio (staging / unzip): %.3f\n", bestStaging.seconds / bestTool.seconds);
  return same ? 0 : 1;
}
