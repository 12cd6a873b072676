// The browser core's tests run as a program of an installation (ProgramFolderLayout.h), each
// test program in a temporary program folder of its own. Listing the tests needs no folder.
#include <gtest/gtest.h>

#include <cstring>

#include "ProgramFolderLayout.h"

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
  if (!core_testing::InProgramFolder() && !IsListing(argc, argv))
    return core_testing::RunInProgramFolder(argc, argv, kChromiumFlags);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
