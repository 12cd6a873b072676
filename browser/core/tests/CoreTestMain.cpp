// The browser core's tests run as a program of an installation: started from build/tests,
// the test program lays out a temporary program folder (itself, the core and its engine
// library in "NewCefEngine", the rest of build/bin linked beside), runs its copy there and
// hands back the copy's result. So the core's folder, its profile, the logs and the engine's
// files belong to the one test process. Listing the tests needs no folder.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool IsListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

// The program folder: the test program, the core and its files, and links to the libraries
// the core finds beside the program folder.
bool LayOut(const fs::path& folder, const fs::path& program) {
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

int RunInProgramFolder(int argc, char** argv) {
  const std::string folder = testbed::MakeTempDir("browser-core");
  if (folder.empty() || !LayOut(folder, fs::read_symlink("/proc/self/exe"))) {
    std::fprintf(stderr, "cannot lay out a program folder for the test\n");
    return 1;
  }
  const std::string copy = folder + "/" + fs::read_symlink("/proc/self/exe").filename().string();
  std::vector<char*> args{const_cast<char*>(copy.c_str())};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  setenv(core_testing::kProgramFolderVariable, folder.c_str(), 1);
  pid_t pid = -1;
  int status = 0;
  if (posix_spawn(&pid, copy.c_str(), nullptr, nullptr, args.data(), environ) != 0) return 1;
  while (waitpid(pid, &status, 0) < 0) {
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv(core_testing::kProgramFolderVariable) && !IsListing(argc, argv)) return RunInProgramFolder(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
