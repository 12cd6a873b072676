// Test support of the stand-ins: a host program of a test runs the way an installation runs
// its programs, copied into a temporary program folder of its own, so that "Logs", the
// installation's files and the stand-ins' records belong to that one test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/reader.h>
#include <json/writer.h>
#include <json/value.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/tests/temp_folder.h"

extern char** environ;

namespace outside_testing {

// A temporary program folder: hosts are copied in under the names the test chooses.
class CProgramFolder : public CTempFolder {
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
  void Put(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Native(name)).parent_path());
    Write(name, bytes);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Native(name)); }
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One JSON value per non-empty line of the file; a line that does not parse fails the read
// (an empty result with `ok` false).
inline std::vector<Json::Value> ReadJsonLines(const std::string& path, bool* ok = nullptr) {
  std::vector<Json::Value> values;
  std::string text = ReadWholeFile(path);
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
class CRunningProgram {
 public:
  CRunningProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& environment = {}, const std::string& workingFolder = "") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
      const char* equals = std::strchr(*e, '=');
      if (equals) merged[std::string(*e, static_cast<size_t>(equals - *e))] = equals + 1;
    }
    for (const auto& [key, value] : environment) merged[key] = value;
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : merged) envStrings.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    m_out = fds[0];
  }
  ~CRunningProgram() {
    if (m_pid > 0 && !m_waited) {
      kill(m_pid, SIGKILL);
      Wait();
    }
    if (m_out >= 0) close(m_out);
  }
  CRunningProgram(const CRunningProgram&) = delete;
  CRunningProgram& operator=(const CRunningProgram&) = delete;

  pid_t Pid() const { return m_pid; }
  bool Started() const { return m_pid > 0; }

  // The next line of output, "" at its end or after `seconds`.
  std::string ReadLine(int seconds = 120) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
      }
      if (!Fill(deadline)) return std::string();
    }
  }

  // Reads the rest of the output and waits for the end (at most `seconds`; then it is killed).
  // The exit code, or 128 + the signal that ended it (see Signal()).
  int Wait(int seconds = 120) {
    if (m_waited) return m_code;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Fill(deadline)) {
    }
    int status = 0;
    for (;;) {
      pid_t done = waitpid(m_pid, &status, WNOHANG);
      if (done == m_pid) break;
      if (done < 0 && errno != EINTR) return -1;
      if (std::chrono::steady_clock::now() > deadline) kill(m_pid, SIGKILL);
      usleep(2000);
    }
    m_waited = true;
    m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + m_signal;
    return m_code;
  }
  // The signal that ended the program, 0 when it exited.
  int Signal() const { return m_signal; }
  // Everything read so far and not taken as a line.
  const std::string& Output() const { return m_buffer; }

 private:
  bool Fill(std::chrono::steady_clock::time_point deadline) {
    if (m_out < 0) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{m_out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[4096];
    ssize_t n = read(m_out, chunk, sizeof(chunk));
    if (n <= 0) return false;
    m_buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_buffer;
  bool m_waited = false;
  int m_code = -1;
  int m_signal = 0;
};

// Runs a program to its end; its output and exit code.
struct CRunResult {
  int code = -1;
  int signal = 0;
  std::string output;
};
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
