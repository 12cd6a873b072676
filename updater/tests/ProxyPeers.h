// Real proxy servers for tests, started on loopback with a private configuration: tinyproxy
// (HTTP, Basic authentication) and microsocks (SOCKS5 with user name and password). Each
// writes what it did to a file the test can read.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "testsupport/ChildProcess.h"
#include "testsupport/WaitUntil.h"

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

// Whether process `pid` itself listens on 127.0.0.1:port (and not another process that took
// the port meanwhile): the listening socket's inode among the process's descriptors.
inline bool ListensOn(pid_t pid, int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line, inode;
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, node;
    if (fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> node &&
        local == wanted && state == "0A")
      inode = node;
  }
  if (inode.empty()) return false;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (!fds) return false;
  bool found = false;
  while (dirent* entry = readdir(fds)) {
    char target[64] = {};
    if (readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1) > 0 &&
        target == "socket:[" + inode + "]")
      found = true;
  }
  closedir(fds);
  return found;
}

struct ProxyPeer {
  int port = -1;
  std::string log;  // what the proxy wrote about its clients
  std::unique_ptr<testsupport::CChildProcess> process;
};

// Starts a proxy on a free port. A port is free only until someone binds it, so a proxy that
// could not have its port (it ends, or another process listens there) is started again on
// another; `arguments` gives the proxy's command line for a port.
inline bool StartProxy(ProxyPeer& peer, const std::string& outputFile,
                       const std::function<std::vector<std::string>(int port)>& arguments) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    peer.port = FreeLoopbackPort();
    const std::vector<std::string> args = arguments(peer.port);
    testsupport::ChildOptions options = testsupport::OnPath();
    options.outputFile = outputFile;
    peer.process = std::make_unique<testsupport::CChildProcess>(
        args.front(), std::vector<std::string>(args.begin() + 1, args.end()), options);
    testsupport::WaitUntil([&] { return !peer.process->Running() || ListensOn(peer.process->Pid(), peer.port); });
    if (peer.process->Running() && ListensOn(peer.process->Pid(), peer.port)) return true;
  }
  return false;
}

inline bool StartTinyproxy(const std::string& dir, const std::string& user, const std::string& password,
                           ProxyPeer& peer) {
  peer.log = dir + "/tinyproxy.log";
  const std::string config = dir + "/tinyproxy.conf";
  return StartProxy(peer, dir + "/tinyproxy.out", [&](int port) {
    std::ofstream(config) << "Port " << port << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                          << "BasicAuth " << user << " " << password << "\nLogLevel Info\n"
                          << "LogFile \"" << peer.log << "\"\nAllow 127.0.0.1\n";
    return std::vector<std::string>{"tinyproxy", "-d", "-c", config};
  });
}

inline bool StartMicrosocks(const std::string& dir, const std::string& user, const std::string& password,
                            ProxyPeer& peer) {
  peer.log = dir + "/microsocks.out";
  return StartProxy(peer, peer.log, [&](int port) {
    return std::vector<std::string>{"microsocks", "-i", "127.0.0.1", "-p",    std::to_string(port),
                                    "-u",         user, "-P",        password};
  });
}

}  // namespace nettest
