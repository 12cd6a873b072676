// The sample program: a dialog shown offscreen with a running timer, and a second copy of
// the program that finds it, pings it and waits for its answer.
#include <gtest/gtest.h>

#include "platform/mfc.h"
#include "ui_test_support.h"

namespace {

TEST(SampleProgram, DialogTimerAndMessagesBetweenTwoProcesses) {
  std::string title = win32::WideToUtf8(uitest::UniqueName(L"sample-host"));
  uitest::CChildProcess host({uitest::TestProgram("platform_mfc_sample"), "host", title});
  std::string ready = host.ReadLine();
  ASSERT_EQ(ready, "ready " + std::to_string(host.Pid()));
  uitest::CChildProcess ping({uitest::TestProgram("platform_mfc_sample"), "ping", title});
  EXPECT_EQ(ping.Wait(), 7);  // the pong came back
  EXPECT_EQ(host.Wait(), 3);  // pinged, timer ran, dialog ended with IDOK
}

}  // namespace
