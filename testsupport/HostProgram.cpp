/*
 * Copies built host programs into a test's temporary folder and starts them as CChildProcess with
 * HostOptions. It also reads the JSON-lines logs the hosts leave and picks records by their "call"
 * member.
 */
#include "testsupport/HostProgram.h"

#include <json/reader.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "testsupport/Files.h"

namespace testsupport {

// Parent folders are made and an existing file is overwritten; these filesystem calls throw on
// failure.
std::string CProgramFolder::Install(const std::string& host, const std::string& asName) const {
  std::string target = Native(asName);
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  std::filesystem::copy_file(std::string(SUITE_TEST_BIN_DIR) + "/" + host, target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

std::vector<Json::Value> ReadJsonLines(const std::string& path, bool* ok) {
  std::vector<Json::Value> values;
  std::istringstream lines(ReadFile(path));
  std::string line;
  Json::CharReaderBuilder builder;
  // Trailing content after one value on a line makes that line fail.
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // `ok` starts true; any bad line discards every value read so far.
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

// A record whose "call" member is missing reads as an empty name, so it matches only an empty
// `call`.
std::vector<Json::Value> CallsNamed(const std::vector<Json::Value>& lines, const std::string& call) {
  std::vector<Json::Value> found;
  for (const Json::Value& line : lines)
    if (line["call"].asString() == call) found.push_back(line);
  return found;
}

CRunningProgram::CRunningProgram(const std::string& program, const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& environment,
                                 const std::string& workingFolder)
    : CChildProcess(program, args, HostOptions(environment, workingFolder)) {}

// The other fields keep their defaults: standard output is read, standard error is not, and PATH
// is not searched.
ChildOptions HostOptions(const std::map<std::string, std::string>& environment, const std::string& workingFolder) {
  ChildOptions options;
  options.environment = environment;
  options.workingFolder = workingFolder;
  return options;
}

}  // namespace testsupport
