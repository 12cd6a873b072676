// The Windows error for a failed call on a path: Windows tells a missing file
// (ERROR_FILE_NOT_FOUND) from a missing folder on the way (ERROR_PATH_NOT_FOUND).
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace win32 {

DWORD ErrorForPath(int err, const std::string& nativePath);
// Records that error as the thread's last error and returns FALSE.
BOOL FailForPath(int err, const std::string& nativePath);

}  // namespace win32
