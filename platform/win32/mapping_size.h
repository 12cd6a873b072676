// The size of a mapped view: a reader of a mapping made by another program learns how many
// bytes it may touch before it writes past the mapping's end (which would raise SIGBUS here).
#pragma once

#include "platform/win32/types.h"

// The bytes of the view that MapViewOfFile returned at `view`, or 0 (ERROR_INVALID_ADDRESS)
// for any other address.
SIZE_T GetMappedViewSize(LPCVOID view);
