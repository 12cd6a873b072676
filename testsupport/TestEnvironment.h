// What the kit gives every test program before its first test: a home folder and a folder for
// the user's state of its own (HOME and MISCKIT_USER_DIR, for the program and every program it
// starts), so no test reads or writes the user's real files under the home folder: a window
// size saved by a test would greet the next real start, and the engine's certificate store,
// the file dialog's settings and the Documents folder downloads go to all live there. A
// runtime folder of its own too (XDG_RUNTIME_DIR, private): the named mutexes, mappings and
// window directory of its programs never meet those of test programs running beside it, nor
// what a killed run left behind. A test that needs other folders sets the variables itself
// with CScopedEnv. The kit's main makes
// one; a test program with a main of its own does the same:
//
//   int main(int argc, char** argv) {
//     static testsupport::CTestEnvironment s_environment;  // gone at exit() too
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

  const CTempFolder& Home() const { return m_home; }
  const CTempFolder& UserState() const { return m_userState; }

 private:
  CTempFolder m_home{"test-home"};
  CTempFolder m_userState{"test-user-state"};
  CTempFolder m_runtime{"test-runtime"};
  CScopedEnv m_homeVariable;
  CScopedEnv m_userStateVariable;
  CScopedEnv m_runtimeVariable;
};

}  // namespace testsupport
