// Runs a test's body in a freshly started copy of the test program: gtest's "threadsafe"
// death-test style re-executes the program for just this test, so the process-wide bus and
// registry start new there and may be released or torn down at exit without touching any
// other test. The child leaves through exit(), which runs the static destructors; a failed
// expectation inside makes it exit with 1 (its messages appear in the test's output).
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
