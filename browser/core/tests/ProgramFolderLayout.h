// A program that uses the browser core runs as a program of an installation: started from the
// build, it runs a fresh copy of itself (testsupport/ProgramCopy.h) in a program folder laid
// out as below, so the core's folder, its profile, the logs and the engine's files belong to
// that one process. The tests and the bridge benchmark run this way:
//
//   int main(int argc, char** argv) {
//     if (!testsupport::InProgramCopy())
//       return testsupport::RunProgramCopy(argc, argv, core_testing::CoreProgramFolder());
//     ...                                  // the copy: testsupport::ProgramCopyFolder() is its folder
//   }
#pragma once

#include <cstdlib>
#include <string>

#include "testsupport/ProgramCopy.h"

namespace core_testing {

// The program folder of a core's host: the core and its files in "NewCefEngine", links to the
// build's other libraries beside the program; offscreen with Qt Quick's software back end (the
// only one Qt WebEngine runs there) and `chromiumFlags` added to the engine's.
inline testsupport::ProgramCopyLayout CoreProgramFolder(const std::string& chromiumFlags = "") {
  testsupport::ProgramCopyLayout layout;
  layout.buildFiles = {"NewCefEngine/libcef.dll", "NewCefEngine/KWBrowserCore.dll", "NewCefEngine/res/Main.ico"};
  layout.linkBuildLibraries = true;
  if (!std::getenv("QT_QPA_PLATFORM")) layout.environment["QT_QPA_PLATFORM"] = "offscreen";
  layout.environment["QT_QUICK_BACKEND"] = "software";
  if (!chromiumFlags.empty()) {
    const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    layout.environment["QTWEBENGINE_CHROMIUM_FLAGS"] =
        (given && *given ? std::string(given) + " " : "") + chromiumFlags;
  }
  return layout;
}

}  // namespace core_testing
