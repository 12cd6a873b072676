#include "testsupport/Md5sum.h"

#include "testsupport/ChildProcess.h"

namespace testsupport {

std::string Md5sumOf(const std::string& path) {
  // "--" so that a path beginning with "-" is still a file name.
  const RunResult run = RunProgram("md5sum", {"--", path}, OnPath());
  // A name with a backslash or a line break makes md5sum begin its line with a backslash.
  const size_t start = !run.output.empty() && run.output[0] == '\\' ? 1 : 0;
  if (run.code != 0 || run.output.size() < start + 32) return std::string();
  return run.output.substr(start, 32);
}

}  // namespace testsupport
