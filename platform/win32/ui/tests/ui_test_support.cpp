/*
 * Implements the window tests' helpers on top of the test kit. PumpUntil turns seconds into the
 * kit's duration. CChildProcess splits its list into program and arguments. ReadLine pumps the
 * event loop until a line is taken or the output ends. TestProgram and UniqueName build a path in
 * the test binary directory and a name tagged with this process's id.
 */
#include "ui_test_support.h"

#include <unistd.h>

#include "testsupport/qt/QtTestApplication.h"

namespace uitest {

namespace {

const bool s_qt = testsupport::UseQtTestApplication();

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int seconds) {
  return testsupport::PumpUntil(done, std::chrono::seconds(seconds));
}

CChildProcess::CChildProcess(const std::vector<std::string>& argv)
    : testsupport::CChildProcess(argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end())) {}

// A timeout and the end of the output both leave the line empty, so callers cannot tell them apart
// from the result alone.
std::string CChildProcess::ReadLine(int seconds) {
  std::string line;
  PumpUntil(
      [&] {
        if (std::optional<std::string> taken = TakeLine()) {
          line = *taken;
          return true;
        }
        return OutputEnded();
      },
      seconds);
  return line;
}

std::string TestProgram(const char* name) { return std::string(SUITE_TEST_BIN_DIR) + "/" + name; }

std::wstring UniqueName(const wchar_t* base) { return std::wstring(base) + L"-" + std::to_wstring(getpid()); }

}  // namespace uitest
