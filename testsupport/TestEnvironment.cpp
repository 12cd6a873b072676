#include "testsupport/TestEnvironment.h"

namespace testsupport {

// Set before any thread of the tests runs: changing the environment later races with readers.
CTestEnvironment::CTestEnvironment()
    : m_homeVariable("HOME", m_home.Native()),
      m_userStateVariable("MISCKIT_USER_DIR", m_userState.Native()),
      m_runtimeVariable("XDG_RUNTIME_DIR", m_runtime.Native()) {}

}  // namespace testsupport
