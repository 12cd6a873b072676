// Window messages shared between the deliverables and the outside libraries, each number
// declared once here. Plain macros, so that programs which link none of include/'s libraries
// (the updater) can use them too.
#pragma once

// To the environment's command centre (CGlobalEnv::PostCommandCenterMessage): show the
// log-on window. wParam and lParam 0.
#define WM_OP_LOGON_SHOW 0x513

// A view of FrameKit (CViewManager::PostBroadcastCommand) to itself: broadcast wParam with the
// value lParam on the Qt layer's bus once the loop turns.
#define WM_VIEW_BROADCAST_COMMAND 0x514

// MonitorKit to the client's main frame once the updater's WM_CLIENT_DOWNFINISH has reached it
// (CheckUpdatePackageStateByMsg): a new version is downloaded and installs at the next start.
// The frame offers it to the environment's business processor, which tells the user on the
// bottom bar. wParam and lParam: the updater's.
#define WM_OP_UPDATE_NOTICE 0x515

// A second start of the quotes client to the running one's hidden activation window (a
// "#32770" window titled with the configured object name): bring your main window forward.
// wParam and lParam 0; accepted from other processes.
#define WM_SHELL_ACTIVATE_PREVIOUS 0x599

// The updater to the client's main window (found by title and process id) when a new version
// has been downloaded. wParam 1, lParam 0.
#define WM_CLIENT_DOWNFINISH 0xC401

// ---- Business modules to the client shell's main frame (all from inside its process) ----

// lParam: a window handle, which the frame posts WM_FRAME_ECHO (0, 0) back to.
#define WM_FRAME_ECHO 0xC400
// lParam: an object handle of the environment naming a CPackager<_MSG_MONITOR_EVENT>.
#define WM_FRAME_MONITOR_EVENT 0xC410
// Bar sizes in pixels at 96 DPI (lParam); the frame lays its bars out again after every
// message of the range.
#define WM_FRAME_LAYOUT_FIRST 0x504
#define WM_FRAME_TOOL_HEIGHT 0x505
#define WM_FRAME_CAPTION_HEIGHT 0x506
#define WM_FRAME_BOTTOM_HEIGHT 0x507
#define WM_FRAME_TRADE_HEIGHT 0x508
#define WM_FRAME_COMPACT_MODE 0x509  // lParam non-zero: no tool or bottom bar height
#define WM_FRAME_TREE_WIDTH 0x50A    // the quotes client only
#define WM_FRAME_LAYOUT_LAST 0x50C
// The frame passes it on to its trade bar (quotes client).
#define WM_TRADEBAR_FORWARD 0xEE65
// The skin changed: wParam 135 (quotes client) or 136 (trade client) re-reads the border colour.
#define WM_FRAME_STYLE_REFRESH 0xEE61
// The frame to a business module's popup that the Esc key hides. wParam and lParam 0.
#define WM_POPUP_ESCAPE 0x465

// A hyperlink control (CHyperLnk) to its parent dialog after it opened its address. wParam
// and lParam 0; posted inside the process.
#define WM_HYPERLINK_CLICKED 2024
