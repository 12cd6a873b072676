// The part of the Windows API that the suite calls, with Windows names and semantics,
// implemented on POSIX. Include this one header; the pieces live under platform/win32/.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/errors.h"
#include "platform/win32/system_message.h"
#include "platform/win32/handle.h"
#include "platform/win32/text.h"
#include "platform/win32/strings.h"
#include "platform/win32/format.h"
#include "platform/win32/paths.h"
#include "platform/win32/files.h"
#include "platform/win32/ini.h"
#include "platform/win32/time.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"
#include "platform/win32/mapping.h"
#include "platform/win32/process.h"
#include "platform/win32/messagebox.h"
#include "platform/win32/version.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"
#include "platform/win32/message.h"
