// An X server of the test's own (Xvfb): it chooses a free display and names it; it ends with
// the object, its lock and socket with it.
//
//   const std::string xvfb = testsupport::FindOnPath("Xvfb");
//   if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
//   testsupport::CXvfb server(xvfb);
//   options.environment["DISPLAY"] = server.Display();
#pragma once

#include <string>

#include "testsupport/ChildProcess.h"

namespace testsupport {

class CXvfb {
 public:
  explicit CXvfb(const std::string& program, const std::string& screen = "1920x1080x24");
  ~CXvfb();
  CXvfb(const CXvfb&) = delete;
  CXvfb& operator=(const CXvfb&) = delete;
  // ":N", or empty when the server did not start.
  const std::string& Display() const { return m_display; }

 private:
  CChildProcess m_server;
  std::string m_display;
};

}  // namespace testsupport
