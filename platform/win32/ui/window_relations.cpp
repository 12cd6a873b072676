// Relations between windows: parent, owner, children, dialog items and enumeration.
#include "platform/win32/errors.h"
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::CWindowPtr;
using win32::ui::Entry;
using win32::ui::kDesktop;
using win32::ui::QWindowWidget;
using win32::ui::Registry;
using win32::ui::TopLevelFlags;
using win32::ui::Widget;

HWND SetParent(HWND child, HWND newParent) {
  CWindowPtr entry = Entry(child);
  if (!entry) return nullptr;
  // The desktop as the new parent makes the window top-level. An unknown parent fails, and nothing
  // changes.
  if (newParent == kDesktop) newParent = nullptr;
  CWindowPtr parentEntry = newParent ? Entry(newParent) : nullptr;
  if (newParent && !parentEntry) return nullptr;
  HWND old = entry->parent ? entry->parent : kDesktop;
  {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    entry->parent = newParent;
    // Any owner is dropped when the parent changes.
    entry->owner = nullptr;
  }
  if (QWindowWidget* widget = Widget(entry)) {
    // Visibility is read before Qt's setParent, which hides the widget. It is shown again if it
    // was visible or if its style asks for WS_VISIBLE.
    bool visible = widget->isVisibleTo(widget->parentWidget() ? widget->parentWidget() : widget);
    QWidget* parentWidget = Widget(parentEntry);
    if (parentWidget) widget->setParent(parentWidget, Qt::Widget);
    else widget->setParent(nullptr, TopLevelFlags(entry->style, entry->exStyle));
    if (visible || (entry->style & WS_VISIBLE)) widget->show();
  }
  Registry().Publish();
  return old;
}

HWND GetParent(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return nullptr;
  // Without a parent, the owner is reported, so a top-level window gives its owner or nullptr.
  return entry->parent ? entry->parent : entry->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return nullptr;
  if (relation == GW_OWNER) return entry->owner;
  if (relation == GW_CHILD) {
    auto children = Registry().ChildrenOf(hwnd);
    return children.empty() ? nullptr : children.front()->hwnd;
  }
  // Siblings follow the registry's order of children. The last sibling has no next one, and the
  // relations not handled here give nullptr.
  if (relation == GW_HWNDNEXT || relation == GW_HWNDFIRST) {
    auto siblings = Registry().ChildrenOf(entry->parent);
    if (relation == GW_HWNDFIRST) return siblings.empty() ? nullptr : siblings.front()->hwnd;
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
      if (siblings[i]->hwnd == hwnd) return siblings[i + 1]->hwnd;
  }
  return nullptr;
}

HWND GetDesktopWindow() { return kDesktop; }

HWND GetDlgItem(HWND dialog, int id) {
  // Only direct children are searched, and the first live match in registry order wins.
  for (const CWindowPtr& child : Registry().ChildrenOf(dialog))
    if (child->id == id && !child->destroying) return child->hwnd;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

// Only top-level windows are enumerated. A callback returning FALSE stops the walk, but the call
// still returns TRUE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  for (const CWindowPtr& entry : Registry().ChildrenOf(nullptr))
    if (!entry->destroying && !proc(entry->hwnd, lParam)) break;
  return TRUE;
}

// Only direct children are visited; their own children are not.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  for (const CWindowPtr& entry : Registry().ChildrenOf(parent))
    if (!entry->destroying && !proc(entry->hwnd, lParam)) break;
  return TRUE;
}
