// The environment's command centre: a message-only window on the UI thread that the business
// modules (and the shells, through CGlobalEnv::PostCommandCenterMessage) post commands to.
// WM_OP_LOGON_SHOW shows the modeless log-on window (class "EnvKitLogonWnd"), which notes its
// outcome when it ends: "logon" (its OK button), "cancel" (its Cancel button) or "closed".
#pragma once

#include "platform/win32.h"

namespace envkit {

// The command centre's window on this thread; null when it cannot be made (logged).
HWND CreateCommandCenter();
// Ends the command centre and the log-on window.
void DestroyCommandCenter(HWND center);

}  // namespace envkit
