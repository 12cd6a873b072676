// Runs part of a test in a freshly started process of the test program, in the same folder:
// GoogleTest's "threadsafe" death-test style re-executes the program for just this test, so
// process-wide objects (a bus, a registry, an engine started once per process) start new there
// while what it leaves in the folder stays for the next part. The child leaves through exit(),
// which runs the static destructors; a failed expectation inside makes it exit with 1, and its
// messages appear in the parent's report of the child. For a whole test in a folder of its own,
// see ProgramCopy.h.
//
//   EXPECT_IN_FRESH_PROCESS([&] { ...first start... });
//   EXPECT_IN_FRESH_PROCESS([] { ...second start, finding what the first left... });
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// GoogleTest prints nothing of its own in a death test's child, so the child writes its
// failures to standard error, which the parent shows when the child ends with the wrong code.
[[noreturn]] inline void LeaveFreshProcess() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    if (!part.failed()) continue;
    std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "(unknown file)",
                 part.line_number(), part.message());
  }
  std::fflush(stderr);
  std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace testsupport

#define EXPECT_IN_FRESH_PROCESS(...)                \
  do {                                              \
    GTEST_FLAG_SET(death_test_style, "threadsafe"); \
    EXPECT_EXIT(                                    \
        {                                           \
          (__VA_ARGS__)();                          \
          ::testsupport::LeaveFreshProcess();       \
        },                                          \
        ::testing::ExitedWithCode(0), "");          \
  } while (0)
