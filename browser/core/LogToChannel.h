// The core's log front: every class of KWBrowserCore writes its lines here, on one of two
// LogKit channels of the runtime log, at level 20000:
//   "[KWBrowserCore]"  the page side: client handler, script bridge, page events
//   "[BrowserEngine]"  the browser window
//
//   LogToChannel(kCoreChannel, L"#%p Load URL : %s", handler, url);
#pragma once

#include "KWBrowserCoreExport.h"

constexpr wchar_t kCoreChannel[] = L"[KWBrowserCore]";
constexpr wchar_t kEngineChannel[] = L"[BrowserEngine]";

// Formats like printf by Windows rules (%s is a wide text) and writes the line; nothing when
// the channel or the format is null or the format is empty. Never throws.
KWBROWSERCORE_API void LogToChannel(const wchar_t* channel, const wchar_t* format, ...);
