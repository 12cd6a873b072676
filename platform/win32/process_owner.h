// Whose a process is. Windows answers this through the process token's user; here the
// owner of the process's /proc entry is the user.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

// True when the process runs as the calling process's effective user. False for another
// user's process, for an ended process and for ids of 0 or below (as the system sees them).
bool IsProcessOfCurrentUser(DWORD processId);

}  // namespace win32
