#include "platform/win32/running_image.h"

#include <dirent.h>

#include <cstdlib>
#include <string>

namespace win32 {

bool IsRunningImage(const struct stat& file) {
  // Only files that can be run can be a program image; the others cost nothing.
  if (!S_ISREG(file.st_mode) || (file.st_mode & 0111) == 0) return false;
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool running = false;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    struct stat image;
    // Processes whose image we may not inspect (another user's) are passed over.
    if (stat((std::string("/proc/") + e->d_name + "/exe").c_str(), &image) == 0 && image.st_dev == file.st_dev &&
        image.st_ino == file.st_ino) {
      running = true;
      break;
    }
  }
  closedir(proc);
  return running;
}

}  // namespace win32
