// What the kit gives every test program before its first test: a private folder of its own for
// the user's state, named by MISCKIT_USER_DIR for the program and every program it starts, so
// no test reads or writes the user's real settings under the home folder (a window size saved
// by a test would greet the next real start). A test that needs another folder sets the
// variable itself with CScopedEnv. The kit's main makes one; a test program with a main of its
// own does the same:
//
//   int main(int argc, char** argv) {
//     testsupport::CTestEnvironment environment;
//     ::testing::InitGoogleTest(&argc, argv);
//     return RUN_ALL_TESTS();
//   }
#pragma once

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

namespace testsupport {

class CTestEnvironment {
 public:
  CTestEnvironment();
  CTestEnvironment(const CTestEnvironment&) = delete;
  CTestEnvironment& operator=(const CTestEnvironment&) = delete;

  const CTempFolder& UserState() const { return m_userState; }

 private:
  CTempFolder m_userState{"test-user-state"};
  CScopedEnv m_userStateVariable;
};

}  // namespace testsupport
