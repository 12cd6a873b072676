// Whether a file is the program image of a running process. Windows refuses to delete or
// overwrite such a file (it may only be renamed); POSIX would allow both, so the file calls
// ask this first.
#pragma once

#include <sys/stat.h>

namespace win32 {

bool IsRunningImage(const struct stat& file);

}  // namespace win32
