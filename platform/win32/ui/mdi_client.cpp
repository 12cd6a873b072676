// The MDI client: the document windows of a frame, one of them active. Windows are made
// (WM_MDICREATE), activated (WM_MDIACTIVATE), destroyed (WM_MDIDESTROY) and maximised
// through it; a maximised document window fills its client area as it grows and shrinks
// (the layer's rule for maximised children).
#include <map>

#include "platform/win32/mdi.h"
#include "platform/win32/ui/window_access.h"

using win32::ui::CWindowPtr;
using win32::ui::Registry;

namespace {

// The active document window of each client; windows belong to one thread, as their map.
std::map<HWND, HWND>& ActiveChildren() {
  thread_local std::map<HWND, HWND> t_active;
  return t_active;
}

bool IsChildOf(HWND client, HWND child) { return child && IsWindow(child) && GetParent(child) == client; }

// The active window, or the newest remaining one when the active window went without
// WM_MDIDESTROY.
HWND ActiveChild(HWND client) {
  HWND& active = ActiveChildren()[client];
  if (IsChildOf(client, active)) return active;
  active = nullptr;
  for (const CWindowPtr& child : Registry().ChildrenOf(client))
    if (!child->destroying) active = child->hwnd;
  return active;
}

void Activate(HWND client, HWND child) {
  if (!IsChildOf(client, child)) return;
  HWND old = ActiveChild(client);
  if (old == child) return;
  ActiveChildren()[client] = child;
  if (old) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  BringWindowToTop(child);
  SendMessageW(child, WM_NCACTIVATE, TRUE, 0);
  SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  SetFocus(child);
}

HWND CreateChild(HWND client, const MDICREATESTRUCTW* create) {
  if (!create) return nullptr;
  DWORD style = create->style | WS_CHILD | WS_CLIPSIBLINGS;
  auto* info = reinterpret_cast<CLIENTCREATESTRUCT*>(GetPropW(client, L"MdiClientCreate"));
  UINT id = (info ? info->idFirstChild : 0) + static_cast<UINT>(Registry().ChildrenOf(client).size());
  HWND child = CreateWindowExW(0, create->szClass, create->szTitle, style, create->x, create->y, create->cx, create->cy,
                               client, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                               static_cast<HINSTANCE>(create->hOwner), const_cast<MDICREATESTRUCTW*>(create));
  if (child) Activate(client, child);
  return child;
}

void DestroyChild(HWND client, HWND child) {
  if (!IsChildOf(client, child)) return;
  bool wasActive = ActiveChild(client) == child;
  DestroyWindow(child);
  if (wasActive) {
    ActiveChildren()[client] = nullptr;
    if (HWND next = ActiveChild(client)) {
      ActiveChildren()[client] = nullptr;
      Activate(client, next);
    }
  }
}

}  // namespace

namespace win32::ui {

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* given = cs ? static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams) : nullptr;
      SetPropW(hwnd, L"MdiClientCreate", new CLIENTCREATESTRUCT(given ? *given : CLIENTCREATESTRUCT{nullptr, 0}));
      return 0;
    }
    case WM_NCDESTROY:
      delete reinterpret_cast<CLIENTCREATESTRUCT*>(RemovePropW(hwnd, L"MdiClientCreate"));
      ActiveChildren().erase(hwnd);
      return 0;
    case WM_MDICREATE:
      return reinterpret_cast<LRESULT>(CreateChild(hwnd, reinterpret_cast<const MDICREATESTRUCTW*>(lParam)));
    case WM_MDIACTIVATE: Activate(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDIDESTROY: DestroyChild(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDIGETACTIVE: {
      HWND active = ActiveChild(hwnd);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = active && IsZoomed(active);
      return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDIMAXIMIZE:
      if (IsChildOf(hwnd, reinterpret_cast<HWND>(wParam))) ShowWindow(reinterpret_cast<HWND>(wParam), SW_MAXIMIZE);
      return 0;
    case WM_MDIRESTORE:
      if (IsChildOf(hwnd, reinterpret_cast<HWND>(wParam))) ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace win32::ui

LRESULT DefFrameProcW(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE && mdiClient && IsWindow(mdiClient)) {
    // The client fills the frame's client area (a frame that lays out bars moves it after).
    MoveWindow(mdiClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return 0;
  }
  return DefWindowProcW(frame, msg, wParam, lParam);
}

LRESULT DefMDIChildProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = GetParent(hwnd);
  switch (msg) {
    case WM_CLOSE:
      // A document window ends through its client, which activates the next one.
      if (client) SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    case WM_CHILDACTIVATE:
      if (client) SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

BOOL TranslateMDISysAccel(HWND mdiClient, LPMSG msg) {
  if (!msg || !mdiClient || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  if (msg->wParam != VK_F4 || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  HWND active = reinterpret_cast<HWND>(SendMessageW(mdiClient, WM_MDIGETACTIVE, 0, 0));
  if (!active) return FALSE;
  SendMessageW(active, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}
