// Test helper: runs testbed-server as a child process on an ephemeral port of 127.0.0.1.
//
//   testbed::CTestbedProcess server(dataDir);          // files served from dataDir
//   ASSERT_TRUE(server.Start());
//   server.SetScript(R"({"rules":[{"path":"/a.zip","times":1,"status":500}]})");
//   ... requests to server.Url("/a.zip") ...
//   auto lines = server.LogLines();                    // one JSON object per request
//
// The script and the request log live in a private temporary folder of the helper, removed
// by the destructor (LogLines still answers after Stop). Restart stops the server and starts
// it again on the same port with the same script and log, as a server that went down and
// came back.
// HTTPS: pass a certificate and key (see TestCertificates.h); Url() then says "https".
// The destructor stops the server.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testbed {

// A new private folder under $TMPDIR (or /tmp), or empty on failure.
inline std::string MakeTempDir(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

// Runs a program (looked up on PATH) with an argument vector; its exit code, or -1.
inline int RunProgram(const std::vector<std::string>& args, bool quiet = true) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CTestbedProcess {
 public:
  explicit CTestbedProcess(std::string dataDir, std::string certPath = {}, std::string keyPath = {})
      : m_dataDir(std::move(dataDir)), m_certPath(std::move(certPath)), m_keyPath(std::move(keyPath)) {}
  ~CTestbedProcess() {
    Stop();
    if (!m_workDir.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(m_workDir, ignored);
    }
  }
  CTestbedProcess(const CTestbedProcess&) = delete;
  CTestbedProcess& operator=(const CTestbedProcess&) = delete;

  bool Start() {
    Stop();
    if (!m_workDir.empty()) std::filesystem::remove_all(m_workDir);
    m_workDir = MakeTempDir("testbed");
    if (m_workDir.empty()) return false;
    return Spawn(0);
  }

  bool Restart() {
    if (m_workDir.empty() || m_port <= 0) return false;
    Stop();
    return Spawn(m_port);
  }

  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
  }

  int Port() const { return m_port; }
  std::string Url(const std::string& path = "") const {
    return std::string(m_certPath.empty() ? "http" : "https") + "://127.0.0.1:" +
           std::to_string(m_port) + path;
  }
  const std::string& DataDir() const { return m_dataDir; }

  // Replaces the script atomically (the server never reads half a file).
  bool SetScript(const std::string& json) const {
    const std::string tmp = ScriptPath() + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << json;
      if (!out) return false;
    }
    return std::rename(tmp.c_str(), ScriptPath().c_str()) == 0;
  }

  // The request log, one JSON text per request, oldest first.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }

  std::string ScriptPath() const { return m_workDir + "/script.json"; }
  std::string LogPath() const { return m_workDir + "/requests.log"; }

 private:
  // Serves on the port (0: an ephemeral one) and reads the port bound.
  bool Spawn(int port) {
    std::vector<std::string> args = {TESTBED_SERVER_PATH, "--data", m_dataDir, "--script",
                                     ScriptPath(), "--log", LogPath(), "--port",
                                     std::to_string(port)};
    if (!m_certPath.empty()) args.insert(args.end(), {"--cert", m_certPath, "--key", m_keyPath});
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      m_pid = -1;
      close(out[0]);
      return false;
    }
    const int bound = ReadPort(out[0]);
    close(out[0]);
    if (bound <= 0) {
      Stop();
      return false;
    }
    m_port = bound;
    return true;
  }

  static int ReadPort(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      char c = 0;
      if (read(fd, &c, 1) != 1) return -1;
      if (c == '\n') return std::atoi(line.c_str());
      line += c;
    }
    return -1;
  }

  std::string m_dataDir, m_certPath, m_keyPath, m_workDir;
  pid_t m_pid = -1;
  int m_port = -1;
};

}  // namespace testbed
