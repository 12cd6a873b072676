// The browser core's tests run as a program of an installation, each test program in a fresh
// copy of its own program folder (testsupport/BrowserCoreFolder.h). Listing the tests needs no
// folder.
#include <gtest/gtest.h>

#include <cstring>

#include "CoreTestSupport.h"
#include "testsupport/BrowserCoreFolder.h"
#include "testsupport/TestEnvironment.h"

namespace {

bool IsListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

#ifdef BROWSER_CORE_TEST_CHROMIUM_FLAGS
const char kChromiumFlags[] = BROWSER_CORE_TEST_CHROMIUM_FLAGS;
#else
const char kChromiumFlags[] = "";
#endif

}  // namespace

int main(int argc, char** argv) {
  if (!testsupport::InProgramCopy() && !IsListing(argc, argv))
    return testsupport::RunProgramCopy(argc, argv, testsupport::BrowserCoreFolder(kChromiumFlags));
  // Static, so that a test's fresh process, which leaves through exit(), removes its folders too.
  static testsupport::CTestEnvironment s_environment;
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  core_testing::EndAsAShellEnds();
  return result;
}
