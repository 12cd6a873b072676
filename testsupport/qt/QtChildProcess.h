// A second process that talks with the test's windows: its output lines are read while the
// test's event loop runs, so what it posts or sends to the test's windows is answered meanwhile.
//
//   testsupport::CQtChildProcess peer(testsupport::TestProgram("platform_ui_peer"), {"serve", cls});
//   EXPECT_EQ(peer.ReadLine(), "ready");
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"

namespace testsupport {

class CQtChildProcess : public CChildProcess {
 public:
  CQtChildProcess(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options = {});
  // The next line of its output (the event loop running meanwhile); "" at its end or after `limit`.
  std::string ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(30));
};

}  // namespace testsupport
