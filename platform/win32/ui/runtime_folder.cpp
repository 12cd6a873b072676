/*
 * Builds the per-user folders used by the window layer under the runtime directory. Each folder is
 * created with mode 0700 and then accepted only if it is a real directory owned by this user with
 * no group or other permission bits.
 */
#include "platform/win32/ui/runtime_folder.h"

#include "platform/win32/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32::ui {

bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  // lstat does not follow symbolic links, so a link in place of the folder fails the directory
  // test.
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

static bool EnsurePrivateFolder(const std::string& path) {
  // An existing path is tolerated here and must pass the ownership and mode check below.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "win32: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  if (!IsPrivateFolder(path)) {
    std::fprintf(stderr, "win32: %s is not a private folder of this user; refused\n", path.c_str());
    return false;
  }
  return true;
}

std::string RuntimeFolder(const char* sub) {
  std::string base = win32::RuntimeDirectory();
  // Without a base directory, or with no sub-folder asked for, the base comes back as it is,
  // possibly empty.
  if (base.empty() || !sub) return base;
  std::string path = base + "/" + sub;
  return EnsurePrivateFolder(path) ? path : std::string();
}

}  // namespace win32::ui
