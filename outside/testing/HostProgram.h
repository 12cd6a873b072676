// Test support of the stand-ins: a host program of a test runs the way an installation runs
// its programs, copied into a temporary program folder of its own, so that "Logs", the
// installation's files and the stand-ins' records belong to that one test.
#pragma once

#include <json/reader.h>
#include <json/writer.h>
#include <json/value.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

namespace outside_testing {

// A temporary program folder: hosts are copied in under the names the test chooses.
class CProgramFolder : public testsupport::CTempFolder {
 public:
  // Copies build/tests/<host> into the folder as `asName` (sub-folders allowed); its path.
  std::string Install(const std::string& host, const std::string& asName) const {
    std::string target = Native(asName);
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::copy_file(std::string(SUITE_TEST_BIN_DIR) + "/" + host, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
  }
  // Writes a file, making its folders.
  void Put(const std::string& name, const std::string& bytes) const { Write(name, bytes); }
};

// One JSON value per non-empty line of the file; a line that does not parse fails the read
// (an empty result with `ok` false).
inline std::vector<Json::Value> ReadJsonLines(const std::string& path, bool* ok = nullptr) {
  std::vector<Json::Value> values;
  std::string text = testsupport::ReadFile(path);
  std::istringstream lines(text);
  std::string line;
  Json::CharReaderBuilder builder;
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (ok) *ok = true;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    Json::Value value;
    std::string errors;
    if (!reader->parse(line.data(), line.data() + line.size(), &value, &errors)) {
      if (ok) *ok = false;
      return {};
    }
    values.push_back(value);
  }
  return values;
}

// The records of one call among the lines of a call log.
inline std::vector<Json::Value> CallsNamed(const std::vector<Json::Value>& lines, const std::string& call) {
  std::vector<Json::Value> found;
  for (const Json::Value& line : lines)
    if (line["call"].asString() == call) found.push_back(line);
  return found;
}

// A running program whose standard output the test reads; ended (killed) when dropped.
class CRunningProgram : public testsupport::CChildProcess {
 public:
  CRunningProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& environment = {}, const std::string& workingFolder = "")
      : CChildProcess(program, args, Options(environment, workingFolder)) {}

  // The next line of output, "" at its end or after `seconds`.
  std::string ReadLine(int seconds = 120) { return CChildProcess::ReadLine(std::chrono::seconds(seconds)); }
  // Reads the rest of the output and waits for the end (at most `seconds`; then it is killed).
  // The exit code, or 128 + the signal that ended it (see Signal()).
  int Wait(int seconds = 120) { return CChildProcess::Wait(std::chrono::seconds(seconds)); }

 private:
  static testsupport::ChildOptions Options(const std::map<std::string, std::string>& environment,
                                           const std::string& workingFolder) {
    testsupport::ChildOptions options;
    options.environment = environment;
    options.workingFolder = workingFolder;
    return options;
  }
};

// Runs a program to its end; its output and exit code.
using CRunResult = testsupport::RunResult;
inline CRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& environment = {},
                             const std::string& workingFolder = "") {
  CRunningProgram running(program, args, environment, workingFolder);
  CRunResult result;
  result.code = running.Wait();
  result.signal = running.Signal();
  result.output = running.Output();
  return result;
}

}  // namespace outside_testing
