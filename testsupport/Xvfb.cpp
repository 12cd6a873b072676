#include "testsupport/Xvfb.h"

#include <chrono>

namespace testsupport {

CXvfb::CXvfb(const std::string& program, const std::string& screen)
    : m_server(program, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}) {
  std::string number = m_server.ReadLine(std::chrono::seconds(60));
  if (!number.empty()) m_display = ":" + number;
}

CXvfb::~CXvfb() { m_server.Stop(); }

}  // namespace testsupport
