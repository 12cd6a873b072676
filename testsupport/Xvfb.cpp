/*
 * Starts an Xvfb server as a child process and learns its display from the server's output, and
 * builds command lines for the kit's on-xvfb launcher.
 */
#include "testsupport/Xvfb.h"

#include <chrono>

namespace testsupport {

namespace {

std::vector<std::string> ServerArguments(const std::string& screen, const std::vector<std::string>& serverArgs) {
  // -displayfd 1 makes the server pick a free display and print its number on stdout, which the
  // constructor reads as a line; -nolisten tcp keeps it off the network.
  std::vector<std::string> args{"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"};
  args.insert(args.end(), serverArgs.begin(), serverArgs.end());
  return args;
}

}  // namespace

CXvfb::CXvfb(const std::string& program, const std::string& screen, const std::vector<std::string>& serverArgs)
    : m_server(program, ServerArguments(screen, serverArgs)) {
  std::string number = m_server.ReadLine(std::chrono::seconds(60));
  // No line within 60 seconds leaves the display empty.
  if (!number.empty()) m_display = ":" + number;
}

CXvfb::~CXvfb() { m_server.Stop(); }

std::vector<std::string> OnXvfb(const XvfbScreen& screen, const std::vector<std::string>& command) {
  std::vector<std::string> launcher{TestProgram("on-xvfb"), "--screen", screen.screen};
  if (screen.dpi > 0) launcher.insert(launcher.end(), {"--dpi", std::to_string(screen.dpi)});
  if (screen.windowManager) launcher.push_back("--window-manager");
  launcher.push_back("--");
  launcher.insert(launcher.end(), command.begin(), command.end());
  return launcher;
}

}  // namespace testsupport
