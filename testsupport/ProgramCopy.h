// A fresh copy of the program folder: the running program copied into a new temporary folder
// (with the files and build libraries it names), run there as a process of its own, and the
// folder removed afterwards. The program's folder, its logs, the user's state and every
// process-wide object (the Qt application, buses, registries) then belong to that one run.
//
//   TEST(Skin, ReadsThePaletteOfItsFolder) {
//     TESTSUPPORT_IN_PROGRAM_COPY({{"config/palette.xml", kPalette}});  // in the test process:
//     ...                                                // runs this test in a copy and returns
//   }
//   int main(int argc, char** argv) {                    // or a whole program in a copy
//     if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, layout);
//     ...                                                // testsupport::ProgramCopyFolder() is its folder
//   }
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"

namespace testsupport {

// What the copy's folder holds besides the program.
struct ProgramCopyLayout {
  // Files written into the folder: path relative to it ("/" separated) to bytes.
  std::map<std::string, std::string> files;
  // Files of build/bin copied into the folder under the same relative path.
  std::vector<std::string> buildFiles;
  // Links beside the program to build/bin's libraries (*.so, *.dll): the folder's own copies
  // are found first, the build's otherwise.
  bool linkBuildLibraries = false;
  // Set over the test's own environment for the copy.
  std::map<std::string, std::string> environment;
  // A program (its path) and its arguments the copy is started through (an X server's wrapper, say):
  // the copy's path and arguments follow them.
  std::vector<std::string> launcher;
};

// Lays out `folder` (which exists) with a copy of `program` and the files `layout` names (its
// environment aside); false, the reason on standard error, when one is missing.
bool LayOutProgramFolder(const std::filesystem::path& folder, const std::filesystem::path& program,
                         const ProgramCopyLayout& layout);

// True inside a copy: the program runs in the folder its parent laid out for it.
bool InProgramCopy();
// The copy's folder; empty outside a copy.
std::string ProgramCopyFolder();

// Runs a copy of this program with `args` in a new folder laid out by `layout` (also its working
// folder), output read unless `options` says otherwise; the folder is removed afterwards.
// A copy still running after `limit` is killed.
RunResult RunProgramCopy(const std::vector<std::string>& args, const ProgramCopyLayout& layout,
                         ChildOptions options = {}, std::chrono::milliseconds limit = std::chrono::minutes(10));
// The whole program in a copy with the same arguments, its output left to the program's own;
// the copy's exit code (128 + the signal that ended it), 1 when it could not be laid out.
int RunProgramCopy(int argc, char** argv, const ProgramCopyLayout& layout);

// Runs the current test alone in a copy whose folder also holds `files`; the test fails when
// the copy's run of it does. Use TESTSUPPORT_IN_PROGRAM_COPY.
void RunTestInProgramCopy(const std::map<std::string, std::string>& files = {});

}  // namespace testsupport

// Starts a test body: in the test process, runs the test in a copy and returns; in the copy,
// goes on with the body.
#define TESTSUPPORT_IN_PROGRAM_COPY(...)              \
  if (!::testsupport::InProgramCopy()) {              \
    ::testsupport::RunTestInProgramCopy(__VA_ARGS__); \
    return;                                           \
  }
