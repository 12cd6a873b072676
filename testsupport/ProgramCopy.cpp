/*
 * Runs the current executable again from a fresh temporary folder. RunningProgram finds it through
 * /proc/self/exe. LayOutProgramFolder copies it in, along with the named build files, optional
 * library links and written files. RunProgramCopy starts the copy there with an environment
 * variable naming the folder. Inside, ProgramCopyFolder accepts the variable only when it names
 * the running executable's own folder, so programs the copy starts do not take themselves for the
 * copy.
 */
#include "testsupport/ProgramCopy.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

namespace testsupport {

namespace {

// Names the copy's folder in the copy's environment.
constexpr char kFolderVariable[] = "TESTSUPPORT_PROGRAM_COPY";

// Empty on failure, which RunProgramCopy reports as a failed lay-out.
fs::path RunningProgram() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec);
}

}  // namespace

bool LayOutProgramFolder(const fs::path& folder, const fs::path& program, const ProgramCopyLayout& layout) {
  std::error_code ec;
  const fs::path bin(SUITE_BIN_DIR);
  // Without an overwrite option this fails if the name already exists in the folder.
  fs::copy_file(program, folder / program.filename(), ec);
  if (ec) {
    std::fprintf(stderr, "cannot copy %s into the program folder: %s\n", program.c_str(), ec.message().c_str());
    return false;
  }
  for (const std::string& relative : layout.buildFiles) {
    fs::create_directories((folder / relative).parent_path(), ec);
    fs::copy_file(bin / relative, folder / relative, ec);
    if (ec) {
      std::fprintf(stderr, "cannot copy %s into the program folder: %s\n", relative.c_str(), ec.message().c_str());
      return false;
    }
  }
  // Link errors are not checked: a library already placed through buildFiles stays a real copy,
  // since create_symlink fails on an existing name.
  if (layout.linkBuildLibraries) {
    // An unreadable build folder makes this loop run zero times.
    for (const fs::directory_entry& entry : fs::directory_iterator(bin, ec)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && (extension == ".so" || extension == ".dll"))
        fs::create_symlink(entry.path(), folder / entry.path().filename(), ec);
    }
  }
  // Written last, so an entry with the same relative path as a copied build file replaces its
  // bytes.
  for (const auto& [relative, bytes] : layout.files)
    if (!WriteFile(folder / relative, bytes)) return false;
  return true;
}

std::string ProgramCopyFolder() {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder || !*folder) return std::string();
  // Only the program in that folder is the copy: a program it starts inherits the variable.
  std::error_code ec;
  // Errors (for example, a folder that no longer exists) count as not equivalent.
  return fs::equivalent(RunningProgram().parent_path(), folder, ec) ? std::string(folder) : std::string();
}

bool InProgramCopy() { return !ProgramCopyFolder().empty(); }

RunResult RunProgramCopy(const std::vector<std::string>& args, const ProgramCopyLayout& layout, ChildOptions options,
                         std::chrono::milliseconds limit) {
  const fs::path program = RunningProgram();
  CTempFolder folder("program-copy");
  RunResult result;
  if (program.empty() || !LayOutProgramFolder(folder.Path(), program, layout)) {
    result.errors = "cannot lay out a program folder for " + program.string();
    return result;
  }
  // The layout's variables override the caller's, and the folder variable is set last so neither
  // can replace it.
  for (const auto& [name, value] : layout.environment) options.environment[name] = value;
  options.environment[kFolderVariable] = folder.Native();
  options.workingFolder = folder.Native();
  // The launcher's program is also spawned without a PATH search, so it must be given as a path.
  options.searchPath = false;
  const std::string copyPath = (folder.Path() / program.filename()).string();
  // The launcher's own arguments come first, then the copy's path, then `args`: launcher
  // {"/usr/bin/wrap", "-a"} with args {"-v"} spawns /usr/bin/wrap with ["-a", "<folder>/prog",
  // "-v"].
  std::vector<std::string> launched(layout.launcher.empty() ? layout.launcher.begin() : layout.launcher.begin() + 1,
                                    layout.launcher.end());
  if (!layout.launcher.empty()) launched.push_back(copyPath);
  launched.insert(launched.end(), args.begin(), args.end());
  CChildProcess copy(layout.launcher.empty() ? copyPath : layout.launcher.front(), launched, options);
  result.code = copy.Wait(limit);
  result.signal = copy.Signal();
  result.output = copy.Output();
  result.errors = copy.Errors();
  return result;
}

// Standard output is not read and standard error is not read by default, so both go to this
// program's own streams.
int RunProgramCopy(int argc, char** argv, const ProgramCopyLayout& layout) {
  ChildOptions options;
  options.readOutput = false;
  // As long as the test driver lets the program run.
  const RunResult run =
      RunProgramCopy(std::vector<std::string>(argv + 1, argv + argc), layout, options, std::chrono::hours(24));
  // A negative code means the copy was never laid out or started, or its final reap failed; exit
  // codes and 128 + signal are never negative.
  if (run.code < 0) {
    std::fprintf(stderr, "%s\n", run.errors.empty() ? "the program's copy did not start" : run.errors.c_str());
    return 1;
  }
  return run.code;
}

}  // namespace testsupport
