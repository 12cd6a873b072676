// Shared by the window tests: the Qt application, waiting on the event loop, and a second
// process whose output lines the test reads.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace uitest {

// Runs the event loop until `done` holds or `seconds` have passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int seconds = 30);

class CChildProcess {
 public:
  explicit CChildProcess(const std::vector<std::string>& argv);
  ~CChildProcess();
  pid_t Pid() const { return m_pid; }
  // The next line of the child's output (pumping the event loop meanwhile), "" at its end.
  std::string ReadLine(int seconds = 30);
  void Kill();
  int Wait();

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_buffer;
  bool m_waited = false;
  int m_status = 0;
};

std::string TestProgram(const char* name);
// A name unique to this test process, for classes and titles.
std::wstring UniqueName(const wchar_t* base);

}  // namespace uitest
