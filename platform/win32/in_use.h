// What running processes hold, for the Windows rules that POSIX lacks: the image of a
// running program can be renamed but not deleted or overwritten, and a folder that a
// process holds something open in (a file, its current folder, its program) cannot be
// renamed. The file calls ask these first.
#pragma once

#include <sys/stat.h>

#include <string>

namespace win32 {

bool IsRunningImage(const struct stat& file);
bool IsFolderInUse(const std::string& nativeFolder);

}  // namespace win32
