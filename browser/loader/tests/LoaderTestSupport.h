// Test support of the loader: installations in temporary program folders (from
// outside/testing/HostProgram.h), the lines the loader logged there, and waiting (the kit's).
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "outside/testing/HostProgram.h"
#include "testsupport/Files.h"
#include "testsupport/WaitUntil.h"

namespace loader_testing {

using outside_testing::CProgramFolder;

// "[<channel>] <text>" for every line of Logs/Runtime.log below `folder` ("" for the
// program folder itself, "NewCefEngine" for a program in that subfolder).
inline std::vector<std::string> LogLines(const CProgramFolder& program, const std::string& folder = "") {
  static const std::regex kLine(R"(^\S+ \S+ \d+ (\[[^\]]*\] .*)$)");
  std::vector<std::string> lines;
  const std::string logs = folder.empty() ? "Logs/Runtime.log" : folder + "/Logs/Runtime.log";
  std::istringstream in(testsupport::ReadFile(program.Native(logs)));
  std::string line;
  std::smatch match;
  while (std::getline(in, line))
    if (std::regex_match(line, match, kLine)) lines.push_back(match[1]);
  return lines;
}

using testsupport::WaitUntil;

}  // namespace loader_testing
