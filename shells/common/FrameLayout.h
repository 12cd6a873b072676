// Where the main frame puts its bars and its MDI client: a pure function of the window's
// rectangle, whether it is maximised, its monitor, the DPI, the bar sizes, the compact flag,
// the tree width and the Windows version number, so that every case can be computed and
// checked without a window. The frame gathers the inputs, calls it and applies the answer.
#pragma once

#include "ShellKind.h"
#include "platform/mfc/geometry.h"
#include "platform/win32/window.h"

// The nearest monitor of the window, as the frame found it.
struct FRAME_MONITOR {
  CRect rcMonitor;
  CRect rcWork;
  bool bPrimary = false;
};

struct FRAME_LAYOUT_INPUT {
  SHELL_KIND kind = SHELL_ORBAPP;
  CRect rcWindow;  // the window's rectangle (screen)
  bool bMaximized = false;
  bool bHasMonitor = false;
  FRAME_MONITOR monitor;
  int nScreenWidth = 0;  // SM_CXSCREEN
  int nDPI = 96;
  // Sizes at 96 DPI, as the frame holds them; the tree width is used as stored.
  int nCaptionHeight = 22;
  int nToolHeight = 0;
  int nBottomHeight = 42;
  int nTradeHeight = 250;
  int nTreeWidth = 0;
  bool bCompactMode = false;
  int nSideBorder = 3;
  int nTopBorder = 1;
  int nInnerBorder = 1;
  int nOSVersion = 100;  // major * 10 + minor
};

struct FRAME_LAYOUT {
  CRect rcLayout;         // the client rectangle the bars are placed in
  bool bSpecial = false;  // as wide as the screen, or maximised on the primary monitor
  // Maximised: where the window goes, its border outside the work area.
  bool bMoveWindow = false;
  CRect rcMoveWindow;
  CRect rcCaption, rcTool, rcBottom, rcTrade, rcTree, rcMDIClient;
};

FRAME_LAYOUT ComputeFrameLayout(const FRAME_LAYOUT_INPUT& in);

// The client's rectangle inside the window's: the frame draws a border of `side` pixels on
// the left, right and bottom and of `top` pixels at the top.
CRect FrameClientFromWindow(const RECT& window, int side, int top);

// The sizes of WM_GETMINMAXINFO, computed on the nearest monitor.
struct FRAME_METRICS {
  int cxFrame = 0, cyFrame = 0;          // SM_CXFRAME, SM_CYFRAME
  int cxBorder = 0, cyBorder = 0;        // SM_CXBORDER, SM_CYBORDER
  int cxMaximized = 0, cyMaximized = 0;  // SM_CXMAXIMIZED, SM_CYMAXIMIZED
  int cxScreen = 0, cyScreen = 0;        // SM_CXSCREEN, SM_CYSCREEN
};

// Sets in `info` what the frame decides: the maximised position, the maximised height (a
// work area shorter than its monitor) or else width (narrower), and the minimum tracking size;
// the rest stays as the window layer proposed it. Without a monitor only the minimum is set.
void ComputeFrameMinMax(SHELL_KIND kind, const FRAME_MONITOR* monitor, const FRAME_METRICS& metrics, int dpi,
                        MINMAXINFO& info);
