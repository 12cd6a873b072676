/*
 * Reads a child's output lines while Qt's event loop keeps running through PumpUntil.
 */
#include "testsupport/qt/QtChildProcess.h"

#include <optional>

#include "testsupport/qt/QtTestApplication.h"

namespace testsupport {

CQtChildProcess::CQtChildProcess(const std::string& program, const std::vector<std::string>& args,
                                 const ChildOptions& options)
    : CChildProcess(program, args, options) {}

std::string CQtChildProcess::ReadLine(std::chrono::milliseconds limit) {
  std::string line;
  PumpUntil(
      [&] {
        if (std::optional<std::string> taken = TakeLine()) {
          line = *taken;
          return true;
        }
        // With no line yet, the end of the output also stops the wait, leaving the result empty.
        return OutputEnded();
      },
      limit);
  return line;
}

}  // namespace testsupport
