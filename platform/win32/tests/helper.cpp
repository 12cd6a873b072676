// A helper process for the platform tests. Modes:
//   record OUT [args...]        writes the current folder, then each argument, one a line
//   exit N                      ends with exit code N
//   sleep                       waits until killed
//   mutex-hold NAME READY [own] creates the mutex (owning it with "own"), writes CREATED
//                               or EXISTS to READY, waits until killed
//   mutex-race NAME GATE OUT    waits for GATE to exist, then does as mutex-hold
//   runtime-folder OUT NAME     writes the runtime folder, then the result of creating the
//                               mutex NAME and the last error ("CREATED 0", "FAILED 5")
//   messagebox OUT CAPTION TEXT TYPE  shows a box, writes its result to OUT
//   mapping-write NAME TEXT READY  opens the mapping, writes TEXT at its start, flushes,
//                               writes READY, waits until killed
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32.h"
#include "platform/win32/runtime_dir.h"
#include "testsupport/WaitUntil.h"

namespace {

// Written whole by rename, so a reader never sees half a file.
void WriteWhole(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) std::exit(90);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) std::exit(91);
}

[[noreturn]] void WaitForever() {
  for (;;) pause();
}

std::string CreateMutexResult(const char* name, bool own) {
  HANDLE h = CreateMutexW(nullptr, own ? TRUE : FALSE, win32::Utf8ToWide(name).c_str());
  if (!h) return "FAILED";
  return GetLastError() == ERROR_ALREADY_EXISTS ? "EXISTS" : "CREATED";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 99;
  std::string mode = argv[1];
  if (mode == "record" && argc >= 3) {
    char cwd[PATH_MAX];
    std::string text = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : "?") + "\n";
    for (int i = 3; i < argc; ++i) text += std::string(argv[i]) + "\n";
    WriteWhole(argv[2], text);
    return 0;
  }
  if (mode == "exit" && argc == 3) return std::atoi(argv[2]);
  if (mode == "print" && argc == 3) return std::printf("%s\n", argv[2]) > 0 ? 0 : 1;
  if (mode == "sleep") WaitForever();
  if (mode == "mutex-hold" && argc >= 4) {
    WriteWhole(argv[3], CreateMutexResult(argv[2], argc >= 5 && std::strcmp(argv[4], "own") == 0));
    WaitForever();
  }
  if (mode == "mutex-race" && argc == 5) {
    const char* gate = argv[3];
    if (!testsupport::WaitUntil([&] { return access(gate, F_OK) == 0; }, testsupport::kPatience,
                                std::chrono::milliseconds(1)))
      return 92;
    WriteWhole(argv[4], CreateMutexResult(argv[2], false));
    WaitForever();
  }
  if (mode == "runtime-folder" && argc == 4) {
    std::string folder = win32::RuntimeDirectory();
    std::string result = CreateMutexResult(argv[3], false);
    WriteWhole(argv[2], folder + "\n" + result + " " + std::to_string(GetLastError()) + "\n");
    return 0;
  }
  if (mode == "messagebox" && argc == 6) {
    int result = MessageBoxW(nullptr, win32::Utf8ToWide(argv[4]).c_str(), win32::Utf8ToWide(argv[3]).c_str(),
                             static_cast<UINT>(std::atoi(argv[5])));
    WriteWhole(argv[2], std::to_string(result));
    return 0;
  }
  if (mode == "mapping-write" && argc == 5) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, win32::Utf8ToWide(argv[2]).c_str());
    if (!mapping) return 2;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) return 3;
    std::memcpy(view, argv[3], std::strlen(argv[3]) + 1);
    FlushViewOfFile(view, 0);
    WriteWhole(argv[4], "WRITTEN");
    WaitForever();
  }
  return 98;
}
