// KWBrowserCore's attach and detach, as its entry point does them when the library is loaded
// into a process and unloaded from it: the MFC extension-module record, the core folder on
// which every engine path depends, and the icon of popup windows.
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

namespace kwcore {

// The folder of the core's own file, with its final separator; set once at the attach.
KWBROWSERCORE_API const std::wstring& CoreFolder();
// The program folder, below which the logs go (see CoreFolders.h).
KWBROWSERCORE_API std::wstring ApplicationFolder();
// The icon of popup windows from "<core folder>res\Main.ico", loaded at its first use once
// the Qt application exists (a Qt image made before it would end the process); null while
// there is no application or no readable file. Destroyed at the detach.
KWBROWSERCORE_API HICON PopupIcon();

}  // namespace kwcore
