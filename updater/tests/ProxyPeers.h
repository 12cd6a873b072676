// Real proxy servers for tests, started on loopback with an ephemeral port and a private
// configuration: tinyproxy (HTTP, Basic authentication) and microsocks (SOCKS5 with user
// name and password). Each writes what it did to a file the test can read.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "testbed/server/TestbedProcess.h"

namespace nettest {

// A port that was free a moment ago on 127.0.0.1.
inline int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

inline bool AcceptsConnections(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return ok;
}

// A child process with its output in a file, ended with SIGTERM by the destructor.
class CPeerProcess {
 public:
  ~CPeerProcess() { Stop(); }

  bool Start(const std::vector<std::string>& args, const std::string& outputFile, int port) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      m_pid = -1;
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (AcceptsConnections(port)) return true;
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

struct ProxyPeer {
  int port = -1;
  std::string log;  // what the proxy wrote about its clients
  CPeerProcess process;
};

inline bool StartTinyproxy(const std::string& dir, const std::string& user,
                           const std::string& password, ProxyPeer& peer) {
  peer.port = FreeLoopbackPort();
  peer.log = dir + "/tinyproxy.log";
  const std::string config = dir + "/tinyproxy.conf";
  {
    std::ofstream out(config);
    out << "Port " << peer.port << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
        << "BasicAuth " << user << " " << password << "\nLogLevel Info\n"
        << "LogFile \"" << peer.log << "\"\nAllow 127.0.0.1\n";
  }
  return peer.process.Start({"tinyproxy", "-d", "-c", config}, dir + "/tinyproxy.out", peer.port);
}

inline bool StartMicrosocks(const std::string& dir, const std::string& user,
                            const std::string& password, ProxyPeer& peer) {
  peer.port = FreeLoopbackPort();
  peer.log = dir + "/microsocks.out";
  return peer.process.Start({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(peer.port),
                             "-u", user, "-P", password},
                            peer.log, peer.port);
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace nettest
