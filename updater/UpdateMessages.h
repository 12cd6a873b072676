// Window messages between the update worker and the update window.
#pragma once

#include "platform/win32.h"

constexpr UINT WM_UPDATE_STATUS = 2026;        // sent, wParam = the status text
constexpr UINT WM_UPDATE_PROGRESS = 2027;      // posted, wParam = percent
constexpr UINT WM_UPDATE_SKIPBUTTON = 2028;    // sent, wParam 1 show / 0 hide
constexpr UINT WM_UPDATE_DONE = 2029;          // sent, wParam = run result 1 or 0
constexpr UINT WM_UPDATE_FORCERESTART = 2031;  // sent, lParam = force value
constexpr UINT WM_UPDATE_MISSINGFILES = 2032;  // sent: show the missing-files dialog
