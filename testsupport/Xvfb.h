// A virtual display (Xvfb) of the test's own. The server chooses a free display itself
// (-displayfd) and names it, so any number of them started at once never meet; it ends with
// the object, its lock and socket with it.
//
//   const std::string xvfb = testsupport::FindOnPath("Xvfb");
//   if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
//   testsupport::CXvfb server(xvfb);
//   options.environment["DISPLAY"] = server.Display();
//
// A program run whole on a display of its own goes through the kit's launcher instead:
//   layout.launcher = testsupport::OnXvfb({"1280x800x24", 0, true});  // before the copy's path
//   const auto line = testsupport::OnXvfb({"1920x1080x24"}, {program, "maximized"});
//   testsupport::CChildProcess child(line.front(), {line.begin() + 1, line.end()}, options);
#pragma once

#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"

namespace testsupport {

class CXvfb {
 public:
  // `serverArgs` go to the server after the screen ("-dpi", "144", say).
  explicit CXvfb(const std::string& program, const std::string& screen = "1920x1080x24",
                 const std::vector<std::string>& serverArgs = {});
  ~CXvfb();
  CXvfb(const CXvfb&) = delete;
  CXvfb& operator=(const CXvfb&) = delete;
  // ":N", or empty when the server did not start.
  const std::string& Display() const { return m_display; }

 private:
  CChildProcess m_server;
  std::string m_display;
};

// What the launcher gives its program: a screen (width x height x depth), the DPI the server
// reports (0: its default) and whether a window manager (twm) runs beside it.
struct XvfbScreen {
  std::string screen = "1920x1080x24";
  int dpi = 0;
  bool windowManager = false;
};

// The launcher's path and arguments up to its "--", then `command` (a program's path and
// arguments). It runs the program on a display of its own, on Qt's xcb platform, and ends with
// the program's exit code (build/tests/on-xvfb; usage atop xvfb/OnXvfb.cpp).
std::vector<std::string> OnXvfb(const XvfbScreen& screen = {}, const std::vector<std::string>& command = {});

}  // namespace testsupport
