// The test-by-test side of ProgramCopy.h: the current test's name makes the copy run that
// test alone, and the copy's report decides the test's outcome.
#include <gtest/gtest.h>

#include "testsupport/ProgramCopy.h"

namespace testsupport {

void RunTestInProgramCopy(const std::map<std::string, std::string>& files) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  ASSERT_NE(test, nullptr) << "RunTestInProgramCopy runs inside a test";
  ProgramCopyLayout layout;
  layout.files = files;
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const RunResult run = RunProgramCopy({filter}, layout);
  // A copy that ran nothing (a filter that matched no test) must not pass either.
  const bool passed = run.code == 0 && run.output.find("[  PASSED  ] 1 test") != std::string::npos;
  EXPECT_TRUE(passed) << "the test in its program copy failed (exit code " << run.code << ", signal " << run.signal
                      << "):\n"
                      << run.output << run.errors;
}

}  // namespace testsupport
