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

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace testbed {

class CTestbedProcess {
 public:
  explicit CTestbedProcess(std::string dataDir, std::string certPath = {}, std::string keyPath = {})
      : m_dataDir(std::move(dataDir)), m_certPath(std::move(certPath)), m_keyPath(std::move(keyPath)) {}
  ~CTestbedProcess() { Stop(); }
  CTestbedProcess(const CTestbedProcess&) = delete;
  CTestbedProcess& operator=(const CTestbedProcess&) = delete;

  bool Start() {
    Stop();
    m_work.reset();
    m_work = std::make_unique<testsupport::CTempFolder>("testbed");
    return Spawn(0);
  }

  bool Restart() {
    if (!m_work || m_port <= 0) return false;
    Stop();
    return Spawn(m_port);
  }

  void Stop() {
    if (m_server) m_server->Stop();
    m_server.reset();
  }

  int Port() const { return m_port; }
  std::string Url(const std::string& path = "") const {
    return std::string(m_certPath.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(m_port) + path;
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

  std::string ScriptPath() const { return m_work->Native("script.json"); }
  std::string LogPath() const { return m_work->Native("requests.log"); }

 private:
  // Serves on the port (0: an ephemeral one) and reads the port bound, the first line it prints.
  bool Spawn(int port) {
    std::vector<std::string> args = {"--data", m_dataDir, "--script", ScriptPath(),
                                     "--log",  LogPath(), "--port",   std::to_string(port)};
    if (!m_certPath.empty()) args.insert(args.end(), {"--cert", m_certPath, "--key", m_keyPath});
    m_server = std::make_unique<testsupport::CChildProcess>(TESTBED_SERVER_PATH, args);
    const int bound = std::atoi(m_server->ReadLine(std::chrono::seconds(60)).c_str());
    if (bound <= 0) {
      Stop();
      return false;
    }
    m_port = bound;
    return true;
  }

  std::string m_dataDir, m_certPath, m_keyPath;
  std::unique_ptr<testsupport::CTempFolder> m_work;
  std::unique_ptr<testsupport::CChildProcess> m_server;
  int m_port = -1;
};

}  // namespace testbed
