// The sample program: a dialog shown offscreen with a running timer, and a second copy of
// the program that finds it, pings it and waits for its answer.
#include <gtest/gtest.h>

#include "platform/mfc.h"
#include "testsupport/qt/QtChildProcess.h"
#include "testsupport/ui/TestWindows.h"

namespace {

TEST(SampleProgram, DialogTimerAndMessagesBetweenTwoProcesses) {
  std::string title = win32::WideToUtf8(testsupport::UniqueName(L"sample-host"));
  testsupport::CQtChildProcess host(testsupport::TestProgram("platform_mfc_sample"), {"host", title});
  std::string ready = host.ReadLine();
  ASSERT_EQ(ready, "ready " + std::to_string(host.Pid()));
  testsupport::CQtChildProcess ping(testsupport::TestProgram("platform_mfc_sample"), {"ping", title});
  EXPECT_EQ(ping.Wait(), 7);  // the pong came back
  EXPECT_EQ(host.Wait(), 3);  // pinged, timer ran, dialog ended with IDOK
}

}  // namespace
