// Multiple-document windows, as Windows' USER gives them: an MDI client window (class
// "MDICLIENT") inside a frame holds the document windows, keeps one of them active, lets a
// maximised one fill its client area, and TranslateMDISysAccel closes the active one on
// Ctrl+F4. Frames pass their default handling to DefFrameProcW, document windows to
// DefMDIChildProcW.
#pragma once

#include "platform/win32/message.h"

typedef struct tagCLIENTCREATESTRUCT {
  HANDLE hWindowMenu;  // no menus here: ignored
  UINT idFirstChild;
} CLIENTCREATESTRUCT, *LPCLIENTCREATESTRUCT;

// WM_MDICREATE's argument; the new window's CREATESTRUCT carries it as lpCreateParams.
typedef struct tagMDICREATESTRUCTW {
  LPCWSTR szClass;
  LPCWSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
} MDICREATESTRUCTW, *LPMDICREATESTRUCTW;

LRESULT DefFrameProcW(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 (WM_KEYDOWN or WM_SYSKEYDOWN of VK_F4 with Ctrl down) closes the active document
// window through WM_SYSCOMMAND SC_CLOSE; TRUE when the message was taken.
BOOL TranslateMDISysAccel(HWND mdiClient, LPMSG msg);
