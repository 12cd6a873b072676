// testbed-server --data DIR [--port N] [--script FILE] [--log FILE] [--cert PEM --key PEM]
// Serves on 127.0.0.1 and prints the bound port alone on its first line; ends on SIGTERM
// or SIGINT.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "CTestbedServer.h"

namespace {

int Usage() {
  std::cerr << "usage: testbed-server --data DIR [--port N] [--script FILE] [--log FILE]"
               " [--cert PEM --key PEM]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  testbed::ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--data") options.dataDir = value;
    else if (arg == "--port") options.port = std::atoi(value.c_str());
    else if (arg == "--script") options.scriptPath = value;
    else if (arg == "--log") options.logPath = value;
    else if (arg == "--cert") options.certPath = value;
    else if (arg == "--key") options.keyPath = value;
    else return Usage();
  }
  if (options.dataDir.empty()) return Usage();

  // Signals are taken by one waiting thread, so stopping the server runs in normal code.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  testbed::CTestbedServer server(options);
  const int port = server.Bind();
  if (port <= 0) {
    std::cerr << "testbed-server: cannot listen on 127.0.0.1" << std::endl;
    return 1;
  }
  std::cout << port << std::endl;

  std::thread waiter([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
  });
  server.Run();
  // Run also ends when listening fails; wake the waiter so it can be joined.
  kill(getpid(), SIGTERM);
  waiter.join();
  return 0;
}
