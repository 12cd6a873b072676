// Shared by the window tests: the test kit's Qt application and event-loop wait, and a second
// process whose output lines the test reads while the event loop runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"

namespace uitest {

// Runs the event loop until `done` holds or `seconds` have passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int seconds = 30);

class CChildProcess : public testsupport::CChildProcess {
 public:
  // The program and its arguments.
  explicit CChildProcess(const std::vector<std::string>& argv);
  // The next line of the child's output (pumping the event loop meanwhile), "" at its end.
  std::string ReadLine(int seconds = 30);
};

std::string TestProgram(const char* name);
// A name unique to this test process, for classes and titles.
std::wstring UniqueName(const wchar_t* base);

}  // namespace uitest
