// A window's state: existence, visibility, enabled flag, minimised and maximised, title and class.
#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_client.h"
#include "platform/win32/ui/window_directory.h"
#include "platform/win32/ui/window_placement.h"
#include "platform/win32/ui/window_qt.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::CWindowPtr;
using win32::ui::Entry;
using win32::ui::kDesktop;
using win32::ui::Maximize;
using win32::ui::Minimize;
using win32::ui::PublishIfTopLevel;
using win32::ui::QWindowWidget;
using win32::ui::Registry;
using win32::ui::Restore;
using win32::ui::Widget;

BOOL IsWindow(HWND hwnd) {
  // The desktop handle always exists. A window of this process counts until destruction begins.
  // Any other handle exists only if the cross-process directory knows it.
  if (hwnd == kDesktop) return TRUE;
  if (CWindowPtr entry = Registry().Find(hwnd)) return entry->destroying ? FALSE : TRUE;
  win32::ui::CWindowRecord record;
  return hwnd && win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return FALSE;
  // Visibility comes from the widget when there is one, then from a Qt window, and only when there
  // is neither from the WS_VISIBLE bit.
  if (QWindowWidget* widget = Widget(entry)) return widget->isVisible() ? TRUE : FALSE;
  if (QWidget* qtWindow = win32::ui::QtWindow(entry)) return qtWindow->isVisible() ? TRUE : FALSE;
  return (entry->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  return entry && entry->enabled ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  // The result says whether the window was disabled before the call, whether or not this call
  // changes it.
  bool wasDisabled = !entry->enabled;
  // Any nonzero BOOL enables. When the state already matches, nothing happens, not even WM_ENABLE.
  if (entry->enabled != static_cast<bool>(enable)) {
    entry->enabled = enable;
    // Owned pop-ups are no Qt children of their owner, so this reaches only its controls.
    if (QWindowWidget* widget = Widget(entry)) widget->setEnabled(enable);
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  // A Qt window is shown through its own path, and its style bits are left as they are.
  if (QWidget* qtWindow = win32::ui::QtWindow(entry)) return win32::ui::ShowQtWindow(qtWindow, cmdShow);
  // Visibility is read before the style bit changes, because IsWindowVisible may fall back on
  // WS_VISIBLE. This earlier value is what every branch returns.
  BOOL wasVisible = IsWindowVisible(hwnd);
  // Every command except SW_HIDE sets WS_VISIBLE, including commands with no case below.
  if (cmdShow == SW_HIDE) entry->style &= ~WS_VISIBLE;
  else entry->style |= WS_VISIBLE;
  QWindowWidget* widget = Widget(entry);
  switch (cmdShow) {
    case SW_HIDE:
      if (widget) widget->hide();
      // Hiding returns before any minimise or maximise, so the stored state is kept for the next
      // show.
      return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: Minimize(entry); break;
    case SW_SHOWMAXIMIZED: Maximize(entry); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: Restore(entry); break;
    // Commands such as SW_SHOW or SW_SHOWNA only show the window and keep its current minimised or
    // maximised state.
    default: break;
  }
  if (widget) widget->show();
  return wasVisible;
}

// The state the layer keeps (see window_placement.h), as the style bits tell it; a Qt
// window's own state.
BOOL IsIconic(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (QWidget* qtWindow = win32::ui::QtWindow(entry)) return win32::ui::IsQtWindowIconic(qtWindow);
  return entry && (entry->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (QWidget* qtWindow = win32::ui::QtWindow(entry)) return win32::ui::IsQtWindowZoomed(qtWindow);
  return entry && (entry->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  // The caller must set length to sizeof(WINDOWPLACEMENT) first. A null pointer or any other
  // length fails with ERROR_INVALID_PARAMETER.
  if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  const bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
  placement->flags = 0;
  // Minimised takes precedence over maximised when choosing showCmd.
  placement->showCmd = iconic ? SW_SHOWMINIMIZED : zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  // Minimised and maximised positions are not tracked, so both always read (-1,-1).
  placement->ptMinPosition = placement->ptMaxPosition = POINT{-1, -1};
  if (QWidget* qtWindow = win32::ui::QtWindow(entry)) {
    // Qt's normalGeometry is the restored rectangle when Qt has one. Otherwise the current
    // geometry is used.
    const QRect normal = qtWindow->normalGeometry().isValid() ? qtWindow->normalGeometry() : qtWindow->geometry();
    placement->rcNormalPosition = win32::ui::ToRect(normal);
    return TRUE;
  }
  // WPF_RESTORETOMAXIMIZED is set only for a minimised window that was maximised before it was
  // minimised.
  if (iconic && entry->restoreMaximized) placement->flags |= WPF_RESTORETOMAXIMIZED;
  // While the window is minimised or maximised, the remembered restoreRect is the normal position.
  // Otherwise it is the current window rectangle in the parent's coordinates.
  placement->rcNormalPosition =
      (entry->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? entry->restoreRect : win32::ui::WindowRectInParent(entry);
  return TRUE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    // A null text stores an empty title.
    entry->title = text ? text : L"";
  }
  if (QWindowWidget* widget = Widget(entry)) {
    // Only a top-level widget shows the title in its frame. Every widget repaints, so a control's
    // default painting draws the new text.
    if (widget->isWindow()) widget->setWindowTitle(QString::fromStdWString(entry->title));
    widget->update();
  }
  PublishIfTopLevel(entry);
  return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  // With no buffer or no room, 0 is returned and nothing is written.
  if (!text || maxCount <= 0) return 0;
  std::wstring title;
  if (CWindowPtr entry = Registry().Find(hwnd)) {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    title = entry->title;
  } else {
    win32::ui::CWindowRecord record;
    // A handle unknown both here and in the directory leaves the title empty, so the buffer gets
    // an empty string and 0 is returned.
    if (hwnd && win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record)) title = record.title;
  }
  // One slot is kept for the terminator. A 10-character title with maxCount 4 copies 3 characters
  // and returns 3.
  size_t n = std::min(title.size(), static_cast<size_t>(maxCount - 1));
  std::copy_n(title.data(), n, text);
  text[n] = 0;
  return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hwnd) {
  // Only this process's windows are measured. A window of another process reports 0 here even
  // though GetWindowTextW can read its title.
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return 0;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  return static_cast<int>(entry->title.size());
}

int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
  if (!className || maxCount <= 0) return 0;
  std::wstring name;
  if (CWindowPtr entry = Registry().Find(hwnd)) {
    name = entry->className;
  } else {
    win32::ui::CWindowRecord record;
    // An unknown handle returns 0 before any write, so the buffer is left as it was, not set to an
    // empty string.
    if (!hwnd || !win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record)) return 0;
    name = record.className;
  }
  size_t n = std::min(name.size(), static_cast<size_t>(maxCount - 1));
  std::copy_n(name.data(), n, className);
  className[n] = 0;
  return static_cast<int>(n);
}
