// Menus: windows here have no menu bar.
#include "platform/win32/window.h"

HMENU GetMenu(HWND) { return nullptr; }
