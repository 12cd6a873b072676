// Archives as a Windows tool writes them (no Unix mode on any entry), made with Python's
// zipfile by windows_zip.py beside this file; optionally with an entry whose data ends
// before its declared size, or with declared sizes of choice.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TestBytes.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

namespace testutil {

// entries: name in the archive, file whose content it holds. options: "--cut NAME" or
// "--declare NAME=SIZE" as separate words.
inline bool MakeWindowsZip(const testsupport::fs::path& out,
                           const std::vector<std::pair<std::string, testsupport::fs::path>>& entries,
                           const std::vector<std::string>& options = {}) {
  std::string command = "python3 '" SUITE_SOURCE_DIR "/updater/tests/windows_zip.py' '" + out.string() + "'";
  for (const std::string& option : options) command += " '" + option + "'";
  for (const auto& [name, source] : entries) command += " '" + name + "=" + source.string() + "'";
  return testsupport::RunShell(command) == 0;
}

}  // namespace testutil
