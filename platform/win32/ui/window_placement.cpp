/*
 * Keeps the maximised and minimised state of the layer's windows in their WS_MAXIMIZE and
 * WS_MINIMIZE style bits, and places their widgets directly. QueryMinMaxInfo builds defaults from
 * the parent's client area, or from the monitor's work area, and from the system tracking metrics;
 * the window procedure may then change them through WM_GETMINMAXINFO. HeldSize and MaximizedRect
 * both read that result. Maximize and Minimize save the normal rectangle in restoreRect before
 * leaving the normal state. Restore returns to that rectangle, or back to maximised when
 * restoreMaximized was set on minimising. WM_SIZE is sent explicitly only when a change of state
 * leaves the widget's size unchanged.
 */
#include "platform/win32/ui/window_placement.h"

#include <algorithm>

#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_client.h"
#include "platform/win32/ui/window_widget.h"

namespace win32::ui {

namespace {

// Child windows are never held to a minimum size, whatever their style.
bool HasSizingBorder(const CWindowPtr& entry) { return !entry->parent && (entry->style & WS_THICKFRAME); }

QRect FromRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Windows sends WM_SIZE on every change of state, also when the size stays.
void SendSizeIfKept(const CWindowPtr& entry, QSize before) {
  QWindowWidget* widget = Widget(entry);
  if (!widget || widget->size() != before) return;  // the widget's resize event tells
  // Here the size is unchanged, so no resize event will report it, and WM_SIZE is sent with the
  // current client size.
  QSize client = ClientRect(entry).size();
  CallProcedure(entry, WM_SIZE, SizeKind(entry), MAKELPARAM(client.width(), client.height()));
}

}  // namespace

MINMAXINFO QueryMinMaxInfo(const CWindowPtr& entry) {
  MINMAXINFO info{};
  // A child's maximum is its parent's client size at 0,0. A top-level window's maximum position is
  // the work area's offset from the monitor's corner. For example, a 40-pixel bar along the top
  // gives (0,40). If GetMonitorInfoW fails, both stay zero.
  if (CWindowPtr parent = entry->parent ? Registry().Find(entry->parent) : nullptr) {
    QSize area = ClientRect(parent).size();
    info.ptMaxSize = POINT{area.width(), area.height()};
  } else {
    MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
    if (GetMonitorInfoW(MonitorFromWindow(entry->hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
      info.ptMaxPosition =
          POINT{monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top};
      info.ptMaxSize = POINT{monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
    }
  }
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // WM_GETMINMAXINFO is sent again on every call, so each HeldSize or MaximizedRect asks the
  // procedure afresh.
  CallProcedure(entry, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

QSize HeldSize(const CWindowPtr& entry, QSize size) {
  if (!HasSizingBorder(entry)) return size;
  MINMAXINFO info = QueryMinMaxInfo(entry);
  // A negative minimum becomes zero. expandedTo only raises a size; the maximum tracking size is
  // not applied here.
  QSize minimum(std::max(0, info.ptMinTrackSize.x), std::max(0, info.ptMinTrackSize.y));
  if (QWindowWidget* widget = Widget(entry)) widget->setMinimumSize(minimum);
  return size.expandedTo(minimum);
}

RECT MaximizedRect(const CWindowPtr& entry) {
  MINMAXINFO info = QueryMinMaxInfo(entry);
  POINT corner{0, 0};
  if (!entry->parent) {
    MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
    if (GetMonitorInfoW(MonitorFromWindow(entry->hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
      corner = POINT{monitor.rcMonitor.left, monitor.rcMonitor.top};
  }
  // For a top-level window, ptMaxPosition is relative to its monitor's corner. For example, a
  // monitor at (1920,0) with position (0,40) and size 1920 by 1040 gives {1920, 40, 3840, 1080}.
  LONG left = corner.x + info.ptMaxPosition.x, top = corner.y + info.ptMaxPosition.y;
  return RECT{left, top, left + std::max(0, info.ptMaxSize.x), top + std::max(0, info.ptMaxSize.y)};
}

void PlaceWindow(const CWindowPtr& entry, const RECT& rect) {
  QWindowWidget* widget = Widget(entry);
  if (!widget) return;
  QRect target = FromRect(rect);
  // A child's rectangle is in its parent's client area, so it is moved by that area's origin
  // inside the parent widget.
  if (!widget->isWindow()) target.translate(ParentClientOrigin(entry));
  widget->setGeometry(target);
}

void Maximize(const CWindowPtr& entry) {
  QWindowWidget* widget = Widget(entry);
  QSize before = widget ? widget->size() : QSize();
  // The normal rectangle is saved only from the normal state, so maximising a minimised window
  // keeps the rectangle saved before it was minimised.
  if (!(entry->style & (WS_MAXIMIZE | WS_MINIMIZE))) entry->restoreRect = WindowRectInParent(entry);
  entry->style = (entry->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
  entry->restoreMaximized = false;
  // The widget leaves Qt's minimised state before it is placed.
  if (widget && widget->isMinimized()) widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
  PlaceWindow(entry, MaximizedRect(entry));
  SendSizeIfKept(entry, before);
}

void Minimize(const CWindowPtr& entry) {
  // Minimising twice does nothing. restoreMaximized records whether Restore should go back to
  // maximised.
  if (entry->style & WS_MINIMIZE) return;
  if (!(entry->style & WS_MAXIMIZE)) entry->restoreRect = WindowRectInParent(entry);
  entry->restoreMaximized = (entry->style & WS_MAXIMIZE) != 0;
  entry->style = (entry->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  QWindowWidget* widget = Widget(entry);
  // Only a top-level widget takes Qt's minimised state; a child changes only its style bits and
  // hears WM_SIZE.
  if (widget && widget->isWindow()) widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
  CallProcedure(entry, WM_SIZE, SIZE_MINIMIZED, 0);
}

void Restore(const CWindowPtr& entry) {
  if (!(entry->style & (WS_MAXIMIZE | WS_MINIMIZE))) return;
  QWindowWidget* widget = Widget(entry);
  QSize before = widget ? widget->size() : QSize();
  // Coming back maximised happens only from the minimised state. Restoring a maximised window
  // always goes to restoreRect.
  bool toMaximized = (entry->style & WS_MINIMIZE) && entry->restoreMaximized;
  entry->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
  if (widget && widget->isMinimized()) widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
  if (toMaximized) {
    // Back to maximised: the place before maximising stays the one to restore to.
    entry->style |= WS_MAXIMIZE;
    PlaceWindow(entry, MaximizedRect(entry));
  } else {
    PlaceWindow(entry, entry->restoreRect);
  }
  SendSizeIfKept(entry, before);
}

void FollowParentClient(const CWindowPtr& parent) {
  // Windows being destroyed, and minimised children, keep their place.
  for (const CWindowPtr& child : Registry().ChildrenOf(parent->hwnd))
    if (!child->destroying && (child->style & WS_MAXIMIZE) && !(child->style & WS_MINIMIZE))
      PlaceWindow(child, MaximizedRect(child));
}

WPARAM SizeKind(const CWindowPtr& entry) {
  // WS_MINIMIZE is tested first, so a window with both bits reports SIZE_MINIMIZED.
  if (entry->style & WS_MINIMIZE) return SIZE_MINIMIZED;
  if (entry->style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
  return SIZE_RESTORED;
}

}  // namespace win32::ui
