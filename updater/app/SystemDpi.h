// The Windows version and the screen's DPI, for the update window's layout.
#pragma once

#include "platform/mfc.h"

// Major x 10 + minor version of the running Windows: 61, 62, 63, 100.
unsigned GetOsVersionNumber();
// The monitor's horizontal DPI: the screen context before Windows 10, the monitor's
// effective DPI from Shcore.dll from then on; 96 when that cannot be asked.
int GetMonitorDpi(HMONITOR monitor);
// The DPI of the monitor nearest to (1, 1), computed once and cached.
int GetSystemDpi();
