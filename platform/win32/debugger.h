// Whether a debugger (a tracer: gdb, strace) is attached to this process.
#pragma once

#include "platform/win32/types.h"

// TRUE while /proc/self/status names a tracer (TracerPid not 0).
BOOL IsDebuggerPresent();
