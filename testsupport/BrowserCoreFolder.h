// The program folder of a program that uses the browser core: started from the build, it runs
// a fresh copy of itself (ProgramCopy.h) in a folder laid out as an installation's, so the
// core's folder, its profile, the logs and the engine's files belong to that one process. The
// core's tests, the test host's test and the browser benchmarks run this way:
//
//   int main(int argc, char** argv) {
//     if (!testsupport::InProgramCopy())
//       return testsupport::RunProgramCopy(argc, argv, testsupport::BrowserCoreFolder());
//     ...                                  // the copy: testsupport::ProgramCopyFolder() is its folder
//   }
#pragma once

#include <cstdlib>
#include <string>

#include "testsupport/ProgramCopy.h"

namespace testsupport {

// The core and its files in "NewCefEngine", links to the build's other libraries beside the
// program; offscreen (unless the test's environment names a platform) with Qt Quick's software
// back end (the only one Qt WebEngine runs there) and `chromiumFlags` added to the engine's.
inline ProgramCopyLayout BrowserCoreFolder(const std::string& chromiumFlags = "") {
  ProgramCopyLayout layout;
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

}  // namespace testsupport
