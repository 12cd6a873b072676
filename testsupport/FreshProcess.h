// Runs part of a test in a freshly started process of the test program, in the same folder:
// GoogleTest's "threadsafe" death-test style re-executes the program for just this test, so
// process-wide objects (a bus, a registry, an engine started once per process) start new there
// while what it leaves in the folder stays for the next part. The child leaves through exit(),
// which runs the static destructors; a failed expectation inside makes it exit with 1 (its
// messages appear in the test's output). For a whole test in a folder of its own, see
// ProgramCopy.h.
//
//   EXPECT_IN_FRESH_PROCESS([&] { ...first start... });
//   EXPECT_IN_FRESH_PROCESS([] { ...second start, finding what the first left... });
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define EXPECT_IN_FRESH_PROCESS(...)                        \
  do {                                                      \
    GTEST_FLAG_SET(death_test_style, "threadsafe");         \
    EXPECT_EXIT(                                            \
        {                                                   \
          (__VA_ARGS__)();                                  \
          std::exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                                  \
        ::testing::ExitedWithCode(0), "");                  \
  } while (0)
