// The updater's program tests: a sample installation in a temporary folder (configuration,
// update.ini, file list, the updater and a sample client under the client's names), real
// processes started with their arguments and environment, and waits with generous limits.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "testbed/server/TestbedProcess.h"

namespace ferrowintest {

namespace fs = std::filesystem;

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
  std::string Log() const;
  std::string ClientEvents() const;
  // The pids recorded with "<event> <pid>" lines of client-events.log.
  std::vector<pid_t> ClientPids(const std::string& event) const;

 private:
  fs::path m_folder;
  std::unique_ptr<testbed::CTestbedProcess> m_server;
};

class CProcess {
 public:
  CProcess() = default;
  CProcess(const fs::path& program, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env = {});
  ~CProcess();
  CProcess(CProcess&& other) noexcept : m_pid(other.m_pid), m_status(other.m_status) { other.m_pid = -1; }
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  bool Running();
  // Waits for the exit (up to the limit) and returns the exit code, or -1.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(60));
  void Kill();

 private:
  pid_t m_pid = -1;
  int m_status = -1;
};

// Polls `condition` until it holds or the limit passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60));
bool Contains(const std::string& text, const std::string& part);
// Ends a process that is not our child (a client started by the updater).
void KillPid(pid_t pid);
bool PidAlive(pid_t pid);
// Environment for the updater under test: scripted message boxes with a transcript.
std::map<std::string, std::string> HeadlessEnv(const fs::path& folder);

}  // namespace ferrowintest
