// The messages the test process posts to the probe in a shell under test (ShellProbe.cpp).
#pragma once

#include "platform/win32.h"

constexpr UINT kProbeState = WM_APP + 0x51;
constexpr UINT kProbeMinimise = WM_APP + 0x52;
constexpr UINT kProbePlace = WM_APP + 0x53;
// wParam: how the crash hooks (ShellCrashHooks.cpp, preloaded too) crash the shell. No answer.
constexpr UINT kProbeCrash = WM_APP + 0x54;
constexpr int kCrashInAllocator = 1;
constexpr int kCrashUnderLogLock = 2;
