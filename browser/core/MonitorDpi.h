// The DPI popups are sized by: the effective DPI of the monitor nearest the screen point
// (1, 1), measured once for the life of the process (the first popup's screen).
#pragma once

#include "KWBrowserCoreExport.h"

KWBROWSERCORE_API int GetCachedMonitorDpi();
