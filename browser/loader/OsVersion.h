// Windows XP, on which only the older browser core runs.
#pragma once

#include "platform/win32/types.h"

namespace kwloader {

// Version 5.1 is XP; 5.2 (the server and 64-bit editions) and everything later are not.
inline bool IsXpVersion(DWORD major, DWORD minor) { return major == 5 && minor == 1; }

}  // namespace kwloader
