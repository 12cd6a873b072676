// Window messages shared between the deliverables and the outside libraries, each number
// declared once here. Plain macros, so that programs which link none of include/'s libraries
// (the updater) can use them too.
#pragma once

// To the environment's command centre (CGlobalEnv::PostCommandCenterMessage): show the
// log-on window. wParam and lParam 0.
#define WM_OP_LOGON_SHOW 0x513

// A second start of the quotes client to the running one's hidden activation window (a
// "#32770" window titled with the configured object name): bring your main window forward.
// wParam and lParam 0; accepted from other processes.
#define WM_SHELL_ACTIVATE_PREVIOUS 0x599

// The updater to the client's main window (found by title and process id) when a new version
// has been downloaded. wParam 1, lParam 0.
#define WM_CLIENT_DOWNFINISH 0xC401
