// The updater's program tests: a sample installation in a temporary folder (configuration,
// update.ini, file list, the updater and the sample client under the clients' names), the
// real programs started with their arguments and environment, and the test kit's waits.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testbed/server/TestbedProcess.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/SampleInstallation.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace ferrowintest {

namespace fs = std::filesystem;
using testsupport::Contains;
using testsupport::KillProcess;
using testsupport::ProcessAlive;
using testsupport::WaitUntil;

// The sample client's main window title, as the updater looks for it.
extern const char* const kClientTitle;

struct InstallOptions {
  std::string tradeBinFile = "dealhost.exe";  // empty: a trade-only installation
  int liveUpdateFlag = 0;
  std::string textColor;  // STATUS_BAR_TEXT_COLOR
};

// A sample installation: ferrowin.exe, orbapp.exe and dealhost.exe (both the sample
// client), config\liveupdatecfg.ini, update.ini and the client file list, with a package
// server of its own whose list holds the installed version (nothing to install).
class CSampleInstall {
 public:
  explicit CSampleInstall(const fs::path& folder, const InstallOptions& options = {});
  // Ends every program still running from the installation (updaters and clients that the
  // updater started), so none outlives the test.
  ~CSampleInstall();
  const fs::path& Folder() const { return m_folder; }
  fs::path operator/(const std::string& name) const { return m_folder / name; }
  std::string Log() const { return testsupport::ReadFile(m_folder / "Logs" / "ferrowin.log"); }
  std::string ClientEvents() const { return testsupport::ClientEvents(m_folder); }
  // The pids recorded with "<event> <pid>" lines of client-events.log.
  std::vector<pid_t> ClientPids(const std::string& event) const { return testsupport::ClientPids(m_folder, event); }

 private:
  fs::path m_folder;
  std::unique_ptr<testbed::CTestbedProcess> m_server;
};

// A program of the test with environment variables of its own; its output goes to the
// test's. Killed when the object goes.
class CProcess : public testsupport::CChildProcess {
 public:
  CProcess(const fs::path& program, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env = {});
  CProcess(CProcess&& other) noexcept = default;
};

// Environment for the updater under test: scripted message boxes with a transcript.
std::map<std::string, std::string> HeadlessEnv(const fs::path& folder);

}  // namespace ferrowintest
