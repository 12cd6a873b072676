#include "platform/win32/in_use.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

namespace win32 {
namespace {

// Calls `visit` with each process's /proc folder until it returns true. Processes whose
// entries we may not inspect (another user's) are passed over by the callers' failed reads.
bool AnyProcess(const std::function<bool(const std::string&)>& visit) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (!found) {
    dirent* e = readdir(proc);
    if (!e) break;
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    found = visit(std::string("/proc/") + e->d_name);
  }
  closedir(proc);
  return found;
}

bool IsBelow(const std::string& link, const std::string& folder, bool orAt = false) {
  char target[PATH_MAX];
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  std::string path(target, static_cast<size_t>(n));
  if (orAt && path == folder) return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

bool IsRunningImage(const struct stat& file) {
  // Only files that can be run can be a program image; the others cost nothing.
  if (!S_ISREG(file.st_mode) || (file.st_mode & 0111) == 0) return false;
  return AnyProcess([&](const std::string& process) {
    struct stat image;
    return stat((process + "/exe").c_str(), &image) == 0 && image.st_dev == file.st_dev && image.st_ino == file.st_ino;
  });
}

bool IsFolderInUse(const std::string& nativeFolder) {
  char* real = realpath(nativeFolder.c_str(), nullptr);
  if (!real) return false;
  std::string folder = real;
  free(real);
  if (folder == "/") return false;
  return AnyProcess([&](const std::string& process) {
    if (IsBelow(process + "/exe", folder) || IsBelow(process + "/cwd", folder, true)) return true;
    DIR* fds = opendir((process + "/fd").c_str());
    if (!fds) return false;
    bool held = false;
    while (dirent* e = readdir(fds)) {
      if (e->d_name[0] == '.') continue;
      if (IsBelow(process + "/fd/" + e->d_name, folder)) {
        held = true;
        break;
      }
    }
    closedir(fds);
    return held;
  });
}

}  // namespace win32
