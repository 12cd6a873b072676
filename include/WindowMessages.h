// Window messages shared between the deliverables and the outside libraries, each number
// declared once here.
#pragma once

// To the environment's command centre (CGlobalEnv::PostCommandCenterMessage): show the
// log-on window. wParam and lParam 0.
#define WM_OP_LOGON_SHOW 0x513

// A view of FrameKit (CViewManager::PostBroadcastCommand) to itself: broadcast wParam with the
// value lParam on the Qt layer's bus once the loop turns.
#define WM_VIEW_BROADCAST_COMMAND 0x514
