// Menus: windows here have no menu bar, so no menu handle ever exists.
#include "platform/win32/errors.h"
#include "platform/win32/window.h"

#define ERROR_INVALID_MENU_HANDLE_ 1401L

HMENU GetMenu(HWND) { return nullptr; }

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE_);
    return FALSE;
  }
  return TRUE;
}

BOOL DestroyMenu(HMENU) {
  SetLastError(ERROR_INVALID_MENU_HANDLE_);
  return FALSE;
}
