// The answers of GetGlobalCookie on their way to hosts: 16 wide texts the core keeps, one
// counter and one mutex for the whole process. A text stays readable until sixteen more
// answers have been posted, whichever call and window they were for.
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"
#include "platform/win32/types.h"

namespace kwcore {

constexpr size_t kCookieResultSlots = 16;

// Posts WM_BROWSER_COOKIE_RESULT (wParam 0, lParam the text in its ring slot) to `target`;
// false, and the ring untouched, when `target` is no window. Any thread.
KWBROWSERCORE_API bool PostCookieResult(HWND target, const std::string& utf8Json);

}  // namespace kwcore
