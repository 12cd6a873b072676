// A program that uses the browser core runs as a program of an installation: started from
// the build, it lays out a temporary program folder (itself, the core and its engine library
// in "NewCefEngine", the build's other libraries linked beside), runs its copy there and
// hands back the copy's result. So the core's folder, its profile, the logs and the engine's
// files belong to that one process. The tests and the bridge benchmark run this way.
//
//   int main(int argc, char** argv) {
//     if (!core_testing::InProgramFolder()) return core_testing::RunInProgramFolder(argc, argv);
//     ...                                  // the copy: core_testing::ProgramFolder() is its folder
//   }
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testbed/server/TestbedProcess.h"

extern char** environ;

namespace core_testing {

// Names the program folder in the program's copy.
constexpr char kProgramFolderVariable[] = "BROWSER_CORE_TEST_FOLDER";

inline std::string ProgramFolder() {
  const char* folder = std::getenv(kProgramFolderVariable);
  return folder ? folder : "";
}

inline bool InProgramFolder() { return !ProgramFolder().empty(); }

// The program folder: the program, the core and its files, and links to the libraries the
// core finds beside the program folder.
inline bool LayOutProgramFolder(const std::filesystem::path& folder, const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path bin(SUITE_BIN_DIR);
  fs::create_directories(folder / "NewCefEngine" / "res", error);
  fs::copy_file(program, folder / program.filename(), error);
  if (error) return false;
  for (const char* file : {"libcef.dll", "KWBrowserCore.dll", "res/Main.ico"}) {
    fs::copy_file(bin / "NewCefEngine" / file, folder / "NewCefEngine" / file, error);
    if (error) return false;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(bin, error)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".so" || extension == ".dll"))
      fs::create_symlink(entry.path(), folder / entry.path().filename(), error);
  }
  return true;
}

// Runs a copy of this program in a new program folder with the same arguments, offscreen
// with Qt Quick's software back end (the only one Qt WebEngine runs there) and `chromiumFlags`
// added; the copy's exit code. The folder is removed afterwards.
inline int RunInProgramFolder(int argc, char** argv, const std::string& chromiumFlags = "") {
  namespace fs = std::filesystem;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string folder = testbed::MakeTempDir("browser-core");
  if (folder.empty() || !LayOutProgramFolder(folder, self)) {
    std::fprintf(stderr, "cannot lay out a program folder\n");
    return 1;
  }
  const std::string copy = folder + "/" + self.filename().string();
  std::vector<char*> args{const_cast<char*>(copy.c_str())};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  setenv(kProgramFolderVariable, folder.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 1);
  if (!chromiumFlags.empty()) {
    const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", ((given && *given ? std::string(given) + " " : "") + chromiumFlags).c_str(),
           1);
  }
  pid_t pid = -1;
  int status = 0;
  if (posix_spawn(&pid, copy.c_str(), nullptr, nullptr, args.data(), environ) != 0) return 1;
  while (waitpid(pid, &status, 0) < 0) {}
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace core_testing
