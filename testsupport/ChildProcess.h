// A program run by a test as a child process: arguments apart (never through a shell), the
// test's environment with changes, an optional working folder, and its standard output (and,
// if asked, its standard error) read by the test. A child still running when the object goes
// is killed.
//
//   testsupport::CChildProcess peer(program, {"--serve"});
//   std::string port = peer.ReadLine();            // the next line it prints
//   EXPECT_EQ(peer.Wait(), 0);                      // exit code (128 + signal when killed)
//   auto run = testsupport::RunProgram("xdelta3", {"-d", ...}, testsupport::OnPath());
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildOptions {
  // Set over the test's own environment, and names taken out of it.
  std::map<std::string, std::string> environment;
  std::vector<std::string> unsetEnvironment;
  std::string workingFolder;
  // The program is looked up on PATH (otherwise it is a path).
  bool searchPath = false;
  // Standard output: read by the test (the default), or left to the test's own.
  bool readOutput = true;
  // Standard error read apart into Errors(); otherwise left to the test's own.
  bool readErrors = false;
  // Both standard output and error appended to this file instead (when not empty).
  std::string outputFile;
};

// Options for a program looked up on PATH; the same with its output left to the test's own.
ChildOptions OnPath();
ChildOptions Quiet(ChildOptions options);

class CChildProcess {
 public:
  CChildProcess(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options = {});
  ~CChildProcess();
  CChildProcess(CChildProcess&& other) noexcept;
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // Whether it still runs (an ended child is reaped here).
  bool Running();

  // The next line of its output without the line break; "" at the end of the output or after `limit`.
  std::string ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(120));
  // A whole line if one has arrived, without waiting.
  std::optional<std::string> TakeLine();
  // The output has ended (the child closed it) and every line has been taken.
  bool OutputEnded() const { return m_outputClosed && m_output.empty(); }

  // Reads the rest of its output and waits for its end, killing it after `limit`. The exit
  // code, or 128 + the signal that ended it; -1 when it never started.
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(120));
  // SIGTERM, then SIGKILL when it has not ended after `limit`; waits for the end.
  int Stop(std::chrono::milliseconds limit = std::chrono::seconds(60));
  void Kill();

  // The signal that ended it, 0 when it exited.
  int Signal() const { return m_signal; }
  // Output read and not taken as a line; standard error when read apart.
  const std::string& Output() const { return m_output; }
  const std::string& Errors() const { return m_errors; }

 private:
  // Reads what the pipes hold, waiting at most `limit` for some; false when nothing came.
  bool Fill(std::chrono::milliseconds limit);
  bool Reap(bool block);

  pid_t m_pid = -1;
  int m_out = -1;
  int m_err = -1;
  bool m_outputClosed = true;
  std::string m_output;
  std::string m_errors;
  bool m_reaped = false;
  int m_code = -1;
  int m_signal = 0;
};

struct RunResult {
  int code = -1;  // as CChildProcess::Wait
  int signal = 0;
  std::string output;
  std::string errors;
};

// Runs a program to its end (killed after `limit`).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options = {},
                     std::chrono::milliseconds limit = std::chrono::seconds(600));

// Runs a command line through /bin/sh, for tests that compose command lines of tools (zip,
// xdelta3); its exit code as RunProgram gives it.
int RunShell(const std::string& commandLine);

// The program of that name on PATH, or "" when there is none (for a test that skips without it).
std::string FindOnPath(const std::string& name);

// A program built into build/tests (test hosts, peers, probes), by its file name.
std::string TestProgram(const std::string& name);

// Whether a process of this id is alive; a zombie (ended, not yet reaped) counts as ended.
bool ProcessAlive(pid_t pid);
// Kills a process that need not be the test's child and waits until it is gone.
void KillProcess(pid_t pid);

}  // namespace testsupport
