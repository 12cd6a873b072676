// The messages the test process posts to the probe in a shell under test (ShellProbe.cpp).
#pragma once

#include "platform/win32.h"

constexpr UINT kProbeState = WM_APP + 0x51;
constexpr UINT kProbeMinimise = WM_APP + 0x52;
constexpr UINT kProbePlace = WM_APP + 0x53;
// wParam: a bar button's id (ENVKIT_BUTTON_*): a click on it with the pointer.
constexpr UINT kProbeClick = WM_APP + 0x54;
// A drag of the caption bar, pressed at its 100th pixel, by (wParam, lParam) pixels.
constexpr UINT kProbeDragCaption = WM_APP + 0x55;
constexpr UINT kProbeDoubleClickCaption = WM_APP + 0x56;
// The frame with the dialogs over it as $SHELL_PROBE_OUTPUT/<wParam: 1 bars, 2 home, 3 pk>.png.
constexpr UINT kProbeShot = WM_APP + 0x57;
// The stock PK dialog made active, then an Escape key pressed in it as the keyboard would.
constexpr UINT kProbeEscapeInPk = WM_APP + 0x58;
// wParam: how the crash hooks (ShellCrashHooks.cpp, preloaded too) crash the shell. No answer.
constexpr UINT kProbeCrash = WM_APP + 0x59;
constexpr int kCrashInAllocator = 1;
constexpr int kCrashUnderLogLock = 2;
constexpr int kCrashStackOverflowOffUiThread = 3;
