// Support of the shells' tests: a temporary installation with the real programs, the
// stand-ins and the shared platform libraries; a running shell whose log lines, records and
// probe the test reads; the lines of a LogKit file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/HostProgram.h"
#include "platform/win32.h"
#include "testsupport/ChildProcess.h"

namespace shelltest {

// One line of a LogKit file: "<date> <time> <level> [<channel>] <text>".
struct CLogLine {
  int level = 0;
  std::string channel;
  std::string text;
};
std::vector<CLogLine> ReadLog(const std::string& path);
// The texts of the lines of one channel at one level, in order.
std::vector<std::string> Texts(const std::vector<CLogLine>& lines, const std::string& channel, int level = 20000);
// Every channel's lines at one level as "[<channel>] <text>", in order.
std::vector<std::string> Tagged(const std::vector<CLogLine>& lines, int level = 20000);
// `expected` appears in `texts` in this order (other lines may come between); an expected
// text ending in "*" matches the lines that begin with the rest.
::testing::AssertionResult InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& expected);
bool Contains(const std::vector<std::string>& texts, const std::string& text);

// A program folder laid out as an installation of the shell `program` ("orbapp.exe" or
// "dealhost.exe"), complete enough for every installation check: both shells, the libraries
// of build/bin, the recording ferrowin.exe, Update.ini, config\liveupdatecfg.ini,
// orb7_filelist.lst, and app_cfg.xml of both configurations with an object name of this test.
class CShellInstallation : public testsupport::CProgramFolder {
 public:
  explicit CShellInstallation(const std::string& program, const std::string& subFolder = "client");

  std::string Program() const { return Path(m_program); }
  std::string Path(const std::string& name = "") const;
  const std::string& ObjectName() const { return m_objectName; }
  // The runtime log of the shell (RuntimeTrade.log for dealhost) and other files below the
  // installation.
  std::string RuntimeLog() const;
  std::vector<CLogLine> Log(const std::string& file = "") const;
  std::vector<Json::Value> Calls(const std::string& call) const;
  std::vector<Json::Value> MonitorRecords(const std::string& call) const;
  // The message boxes and scripted dialogs of the runs, one JSON value each.
  std::vector<Json::Value> Transcript() const;
  // Writes a file below the installation, making its folders.
  void PutFile(const std::string& name, const std::string& bytes) const { Put(Sub(name), bytes); }
  void Remove(const std::string& name) const;
  std::string Sub(const std::string& name) const { return m_sub.empty() ? name : m_sub + "/" + name; }

  // The environment of a run: offscreen, boxes answered from this installation's script
  // (empty: every box answers 0) into its transcript, MiscKit's user state of its own, and
  // the probe preloaded when asked.
  std::map<std::string, std::string> Environment(bool probe) const;

 private:
  std::string m_sub;
  std::string m_program;
  std::string m_objectName;
};

// A shell started from its installation (the working folder elsewhere: the shell makes its
// own folder the working folder).
class CShellRun {
 public:
  CShellRun(const CShellInstallation& installation, bool probe = true,
            const std::map<std::string, std::string>& extraEnvironment = {});
  // The shell `program` of another installation (the sample's), with this environment; a
  // probe it should have is in its LD_PRELOAD. Its log is that installation's Logs/Runtime.log.
  CShellRun(const std::string& program, const std::map<std::string, std::string>& environment);
  pid_t Pid() const { return m_program->Pid(); }
  // Waits (generously) until a line with this text at the shells' level is in the log.
  bool WaitForLine(const std::string& text, const std::string& file = "") const;
  // The probe's window, once the shell's message loop runs.
  bool WaitForProbe();
  // The probe's answer to a message (kProbeState, kProbeMinimise, kProbePlace).
  Json::Value Probe(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // A message the probe does not answer (kProbeCrash).
  bool PostToProbe(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Ends the shell as a user or a script does: WM_CLOSE to its main frame (the frame the probe
  // names, found by its class and title) with build/bin/winpost; winpost's exit code.
  int CloseWithWinPost() { return PostWithWinPost("WM_CLOSE"); }
  // Another message to the main frame in the same way (a name winpost knows, or a number).
  int PostWithWinPost(const std::string& message);
  int Wait(int seconds = 120) { return m_program->Wait(seconds); }
  int Signal() const { return m_program->Signal(); }

 private:
  // The log file: the runtime log, or a file below the installation.
  std::string LogPath(const std::string& file) const;

  const CShellInstallation* m_installation = nullptr;
  std::string m_folder;
  std::unique_ptr<testsupport::CRunningProgram> m_program;
  HWND m_probe = nullptr;
};

}  // namespace shelltest
