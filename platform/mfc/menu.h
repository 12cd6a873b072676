// CMenu: windows here have no menus, so a CMenu never holds a live menu; it exists for the
// calls that take a frame's menu away (GetMenu, DestroyMenu, SetMenu(nullptr)).
#pragma once

#include "platform/mfc/object.h"
#include "platform/win32.h"

class CMenu : public CObject {
 public:
  HMENU m_hMenu = nullptr;
  BOOL DestroyMenu() {
    BOOL destroyed = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return destroyed;
  }
  // No menu handle exists, so there is never an object to give: nullptr.
  static CMenu* FromHandle(HMENU) { return nullptr; }
};
