// Window geometry: rectangles, moving and sizing, coordinates and repainting.
#include <algorithm>

#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_client.h"
#include "platform/win32/ui/window_placement.h"
#include "platform/win32/ui/window_qt.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::CalculateClientArea;
using win32::ui::ClientOrigin;
using win32::ui::ClientRect;
using win32::ui::CWindowPtr;
using win32::ui::Entry;
using win32::ui::HeldSize;
using win32::ui::kDesktop;
using win32::ui::ParentClientOrigin;
using win32::ui::PlaceWindow;
using win32::ui::QWindowWidget;
using win32::ui::ScreenRect;
using win32::ui::ToRect;
using win32::ui::Widget;

// The desktop reports the whole screen rectangle. A Qt window reports its frameGeometry, which
// includes the frame the window system draws. A layer window reports its widget's top-left mapped
// to the screen, plus the widget's size, so a child's rectangle is in screen coordinates too.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == kDesktop) {
    *rect = ToRect(ScreenRect(false));
    return TRUE;
  }
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  if (QWidget* qtWindow = win32::ui::QtWindow(entry)) {
    *rect = ToRect(qtWindow->frameGeometry());
    return TRUE;
  }
  // An entry with no widget still succeeds, and its rectangle is all zeros.
  QWindowWidget* widget = Widget(entry);
  *rect = widget ? ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())) : RECT{0, 0, 0, 0};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == kDesktop) {
    QRect r = ScreenRect(false);
    *rect = RECT{0, 0, r.width(), r.height()};
    return TRUE;
  }
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  if (QWidget* qtWindow = win32::ui::QtWindow(entry)) {
    *rect = RECT{0, 0, qtWindow->width(), qtWindow->height()};
    return TRUE;
  }
  // ClientRect gives the client area inside the widget. Only its size is reported, because a
  // client rectangle always starts at 0,0.
  QRect client = ClientRect(entry);
  *rect = RECT{0, 0, client.width(), client.height()};
  return TRUE;
}

// The call succeeds for any known window, even one with no widget, which is then not moved.
// Negative sizes become zero, and HeldSize may then raise them. For example, with a held minimum
// of 120 by 40, MoveWindow(h, 10, 20, -5, 100) becomes 0 by 100, then 120 by 100, and gives the
// rectangle {10, 20, 130, 120}.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  if (QWindowWidget* widget = Widget(entry)) {
    QSize size = HeldSize(entry, QSize(std::max(width, 0), std::max(height, 0)));
    PlaceWindow(entry, RECT{x, y, x + size.width(), y + size.height()});
    if (repaint) widget->update();
  }
  return TRUE;
}

// A Qt window is placed through PlaceQtWindow. The flags are then applied in a fixed order: move,
// size, z-order, show or hide, and frame change. This way a window that is shown appears already
// at its new place.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  if (QWidget* qtWindow = win32::ui::QtWindow(entry))
    win32::ui::PlaceQtWindow(qtWindow, insertAfter, x, y, cx, cy, flags);
  QWindowWidget* widget = Widget(entry);
  if (widget) {
    // A child's position is in its parent's client area.
    // A top-level window's place is its own corner, inside any frame the window system adds,
    // as CreateWindowExW sets it and GetWindowRect reads it.
    if (!(flags & SWP_NOMOVE)) {
      if (widget->isWindow()) widget->setGeometry(QRect(QPoint(x, y), widget->size()));
      else widget->move(QPoint(x, y) + ParentClientOrigin(entry));
    }
    // Sizing goes through HeldSize, just as MoveWindow does, so a top-level window with a sizing
    // border never drops below its minimum tracking size.
    if (!(flags & SWP_NOSIZE)) widget->resize(HeldSize(entry, QSize(std::max(cx, 0), std::max(cy, 0))));
    if (!(flags & SWP_NOZORDER)) {
      // HWND_TOPMOST and HWND_NOTOPMOST change the stored WS_EX_TOPMOST bit. For a top-level
      // widget they also change Qt's stays-on-top hint.
      if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        entry->exStyle =
            insertAfter == HWND_TOPMOST ? (entry->exStyle | WS_EX_TOPMOST) : (entry->exStyle & ~WS_EX_TOPMOST);
        if (widget->isWindow()) {
          // Visibility is read before the flag changes, because the new native window starts
          // hidden. It is shown again afterwards.
          bool visible = widget->isVisible();
          // Changing the flag makes a new native window: it keeps the place the call gave.
          const QRect place = widget->geometry();
          widget->setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == HWND_TOPMOST);
          widget->setGeometry(place);
          if (visible) widget->show();
        }
      }
      // HWND_NOTOPMOST only clears the flag; it neither raises nor lowers the window.
      if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) widget->raise();
      if (insertAfter == HWND_BOTTOM) widget->lower();
    }
  }
  // Show and hide go through ShowWindow, so they also apply to a Qt window, which has no layer
  // widget.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (widget && (flags & SWP_FRAMECHANGED)) {
    CalculateClientArea(entry, true);
    widget->update();
  }
  return TRUE;
}

// The desktop has no widget. With a point it returns TRUE and leaves the point unchanged, because
// desktop client and screen coordinates are the same. An unknown window returns FALSE. Otherwise
// ClientOrigin shifts the client point into widget coordinates before mapping it to the screen.
BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  CWindowPtr entry = Entry(hwnd);
  QWindowWidget* widget = Widget(entry);
  if (!point || !widget) return hwnd == kDesktop && point;
  QPoint p = widget->mapToGlobal(QPoint(point->x, point->y) + ClientOrigin(entry));
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

// This is the inverse of ClientToScreen: the point is mapped into the widget first, then the
// client origin is subtracted.
BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  CWindowPtr entry = Entry(hwnd);
  QWindowWidget* widget = Widget(entry);
  if (!point || !widget) return hwnd == kDesktop && point;
  QPoint p = widget->mapFromGlobal(QPoint(point->x, point->y)) - ClientOrigin(entry);
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

// Each side's client origin is found in screen coordinates, with a null handle or the desktop at
// 0,0, and the difference is added to every point. For example, if the origins are at (100,50) and
// (30,20), then dx=70, dy=30, and the call returns MAKELONG(70, 30).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT origin{0, 0};
  if (from && from != kDesktop) ClientToScreen(from, &origin);
  POINT target{0, 0};
  if (to && to != kDesktop) ClientToScreen(to, &target);
  int dx = origin.x - target.x, dy = origin.y - target.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  CWindowPtr entry = Entry(hwnd);
  QWindowWidget* widget = Widget(entry);
  if (!widget) return FALSE;
  // Asking for an erase cancels an earlier skip. A non-erasing invalidation made while the window
  // is painting marks the next erase to be skipped.
  if (erase) entry->skipNextErase = false;
  else if (entry->painting) entry->skipNextErase = true;
  // The rectangle is given in client coordinates and moved by the client origin into widget
  // coordinates. A null rectangle repaints the whole widget.
  if (rect)
    widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                       .translated(ClientOrigin(entry)));
  else widget->update();
  return TRUE;
}

// This only checks that the window exists; nothing is taken out of a pending update.
BOOL ValidateRect(HWND hwnd, const RECT*) { return Entry(hwnd) ? TRUE : FALSE; }

BOOL UpdateWindow(HWND hwnd) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  if (!widget) return FALSE;
  // A hidden widget is not painted, but the call still returns TRUE.
  if (widget->isVisible()) widget->repaint();
  return TRUE;
}
