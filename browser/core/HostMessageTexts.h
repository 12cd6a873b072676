// The texts the core hands to hosts in lParam of its messages: zero-terminated wide texts it
// keeps, which the host reads or copies while handling the message and never frees. Each
// message kind keeps its texts in a ring of its own (16 slots, 10 for WM_BROWSER_COMMON_CALL),
// so a text stays readable until that many more messages of the same kind have been posted,
// whatever other kinds and windows post meanwhile. Used on the engine's UI thread only.
//
//   PostMessageW(target, WM_BROWSER_TITLE_CHANGED, id, HostText(WM_BROWSER_TITLE_CHANGED, title));
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"
#include "platform/win32/types.h"

namespace kwcore {

// The slots of each kind's ring.
constexpr size_t kHostTextSlots = 16;
constexpr size_t kCommonCallSlots = 10;

// Keeps `text` in the next slot of the ring of `message`; the lParam to post: the slot's
// text, or 0 for an empty text.
KWBROWSERCORE_API LPARAM HostText(UINT message, const std::wstring& text);

}  // namespace kwcore
