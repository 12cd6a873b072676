// The main of every test program (suite_add_gtest links it): GoogleTest's, in the kit's
// environment (TestEnvironment.h).
#include <gtest/gtest.h>

#include "testsupport/TestEnvironment.h"

int main(int argc, char** argv) {
  // Static, so that a test's fresh process, which leaves through exit(), removes its folders too.
  static testsupport::CTestEnvironment s_environment;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
