// Host programs of a test, run the way an installation runs its programs: copied into a
// temporary program folder of their own, so that "Logs", the installation's files and the
// stand-ins' records belong to that one test; plus the JSON-lines records they leave.
//   testsupport::CProgramFolder folder;
//   auto run = testsupport::RunProgram(folder.Install("monitorkit_host", "orbapp.exe"), {});
//   auto calls = testsupport::CallsNamed(testsupport::ReadJsonLines(folder.Native("calls.log")), "Push");
// The kit's part testsupport_host: it brings jsoncpp, which the core kit stays without.
#pragma once

#include <json/value.h>
#include <json/writer.h>  // the records print in test messages

#include <map>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace testsupport {

// A temporary program folder: hosts are copied in under the names the test chooses.
class CProgramFolder : public CTempFolder {
 public:
  // Copies build/tests/<host> into the folder as `asName` (sub-folders allowed); its path.
  std::string Install(const std::string& host, const std::string& asName) const;
  // Writes a file, making its folders.
  void Put(const std::string& name, const std::string& bytes) const { Write(name, bytes); }
};

// One JSON value per non-empty line of the file; a line that does not parse fails the read
// (an empty result with `ok` false).
std::vector<Json::Value> ReadJsonLines(const std::string& path, bool* ok = nullptr);

// The records of one call among the lines of a call log.
std::vector<Json::Value> CallsNamed(const std::vector<Json::Value>& lines, const std::string& call);

// A running program whose standard output the test reads; ended (killed) when dropped.
class CRunningProgram : public CChildProcess {
 public:
  CRunningProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& environment = {}, const std::string& workingFolder = "");

  // The next line of output, "" at its end or after `seconds`.
  std::string ReadLine(int seconds = 120) { return CChildProcess::ReadLine(std::chrono::seconds(seconds)); }
  // Reads the rest of the output and waits for the end (at most `seconds`; then it is killed).
  // The exit code, or 128 + the signal that ended it (see Signal()).
  int Wait(int seconds = 120) { return CChildProcess::Wait(std::chrono::seconds(seconds)); }
};

// Options of a host run with these variables set and in that working folder ("" keeps the
// test's own): RunProgram(host, {"flood"}, HostOptions({{"OUTSIDE_CALL_LOG", log}})).
ChildOptions HostOptions(const std::map<std::string, std::string>& environment, const std::string& workingFolder = "");

}  // namespace testsupport
