// The loader's LogKit channels: "KWBrowserLoader" for the loader's own lines,
// "ProcessSafeFileIO" for the locked file reads and the write of the machine's number, and
// "CChromeWndManager" for the window managers. All are made when the library is loaded and
// released when it is unloaded; a line written after that is dropped.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace kwloader {

enum class LogChannel { kLoader, kSafeFileIO, kManager };

constexpr int kLogLevel = 20000;

// One line, formatted by Windows rules (%s takes a wide text), at level 20000. Never throws,
// and leaves the last error as it was.
void Log(LogChannel channel, const wchar_t* format, ...);

// The system's message text for an error code without its line end; empty when there is none.
std::wstring SystemMessageText(DWORD code);

}  // namespace kwloader
