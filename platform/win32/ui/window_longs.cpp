// Window longs (style, extended style, id, user data, procedure) and window properties.
#include "platform/win32/errors.h"
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_qt.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::CWindowPtr;
using win32::ui::Entry;
using win32::ui::QWindowWidget;
using win32::ui::Registry;
using win32::ui::TopLevelFlags;
using win32::ui::Widget;

// The fields are read under the registry mutex, so SetWindowLongPtrW must call this before it
// takes the same lock. Any index not handled here sets ERROR_INVALID_PARAMETER and returns 0.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return 0;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  switch (index) {
    case GWL_STYLE: {
      // The stored WS_VISIBLE bit is ignored, and visibility is read from the widget instead. A
      // layer widget is tested against its parent widget, so a child hidden only because its
      // parent is hidden still reports WS_VISIBLE. Without a widget, the stored bit is used.
      DWORD style = entry->style & ~WS_VISIBLE;
      QWindowWidget* widget = entry->widget.data();
      if (QWidget* qtWindow = entry->qtWindow.data()) {
        if (qtWindow->isVisible()) style |= WS_VISIBLE;
      } else if (widget ? widget->isVisibleTo(widget->parentWidget() ? widget->parentWidget() : widget)
                        : (entry->style & WS_VISIBLE)) {
        style |= WS_VISIBLE;
      }
      if (!entry->enabled) style |= WS_DISABLED;
      return static_cast<LONG>(style);
    }
    case GWL_EXSTYLE: return static_cast<LONG>(entry->exStyle);
    case GWLP_ID: return entry->id;
    case GWLP_USERDATA: return entry->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(entry->proc);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return 0;
  // The old value is read before the lock is taken, because GetWindowLongPtrW locks the same
  // non-recursive mutex.
  LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  bool flagsChanged = false;
  {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    switch (index) {
      case GWL_STYLE:
        // Only a change in the WS_CAPTION bits rebuilds the native flags. WS_VISIBLE is never
        // stored, because visibility comes from the widget.
        flagsChanged = ((entry->style ^ static_cast<DWORD>(value)) & WS_CAPTION) != 0;
        entry->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
        break;
      case GWL_EXSTYLE:
        flagsChanged = ((entry->exStyle ^ static_cast<DWORD>(value)) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) != 0;
        entry->exStyle = static_cast<DWORD>(value);
        break;
      case GWLP_ID: entry->id = value; break;
      case GWLP_USERDATA: entry->userData = value; break;
      case GWLP_WNDPROC: entry->proc = reinterpret_cast<WNDPROC>(value); break;
      default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
  }
  QWindowWidget* widget = Widget(entry);
  // The flags are rebuilt after the lock is released, and only for top-level widgets. A child's
  // flags do not depend on its style.
  if (flagsChanged && widget && widget->isWindow()) {
    // Changing window flags re-creates the native window, which hides it.
    bool visible = widget->isVisible();
    widget->setWindowFlags(TopLevelFlags(entry->style, entry->exStyle));
    if (visible) widget->show();
  }
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
// Style values pass through DWORD, so a high bit is not sign-extended. For example, WS_POPUP
// (0x80000000) stays 0x80000000 in a 64-bit LONG_PTR.
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(
      hwnd, index,
      index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value));
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry || !name) return FALSE;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  // Setting a name that already exists replaces its handle.
  entry->props[name] = data;
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  CWindowPtr entry = Registry().Find(hwnd);
  // A null name gives nullptr, the same as a property that is not there.
  if (!entry || !name) return nullptr;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  auto it = entry->props.find(name);
  return it == entry->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry || !name) return nullptr;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  auto it = entry->props.find(name);
  if (it == entry->props.end()) return nullptr;
  // The handle is returned to the caller after its entry is erased.
  HANDLE data = it->second;
  entry->props.erase(it);
  return data;
}
