#include "platform/win32/proc_fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>
#include <vector>

namespace win32 {
namespace {

std::string ReadLink(const std::string& path, int& error) {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) {
      error = errno;
      return std::string();
    }
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::string ImagePathOfPid(pid_t pid, int& error) {
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  error = 0;
  std::string target = ReadLink(link, error);
  if (target.empty()) return target;
  // The kernel marks a replaced or deleted image with " (deleted)", which is not part of
  // the path the process was started from.
  static const std::string kDeleted = " (deleted)";
  struct stat st;
  if (target.size() > kDeleted.size() &&
      target.compare(target.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0 && stat(link.c_str(), &st) == 0 &&
      st.st_nlink == 0)
    target.resize(target.size() - kDeleted.size());
  return target;
}

bool ReadProcStat(pid_t pid, ProcStat& out) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return false;
  // "pid (command) state ppid ..."; the command may itself hold blanks and parentheses.
  size_t open = line.find('(');
  size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  out.command = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // fields[0] is the state (field 3); the parent is field 4, the thread count field 20.
  if (fields.size() < 18) return false;
  out.parent = static_cast<pid_t>(std::stol(fields[1]));
  out.threads = static_cast<unsigned>(std::stoul(fields[17]));
  return true;
}

}  // namespace win32
