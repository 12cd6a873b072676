// What /proc tells about a process.
#pragma once

#include <sys/types.h>

#include <string>

namespace win32 {

// The image path of a process, "" with `error` set to the errno when it cannot be read
// (another user's process, a kernel thread, an ended process).
std::string ImagePathOfPid(pid_t pid, int& error);

struct ProcStat {
  pid_t parent = 0;
  unsigned threads = 0;
  std::string command;  // the short name the kernel keeps
};
bool ReadProcStat(pid_t pid, ProcStat& out);

}  // namespace win32
