/*
 * Keeps each window's client area as four insets from its widget's edges. CalculateClientArea
 * builds the window's rectangle in parent coordinates, lets the window procedure answer
 * WM_NCCALCSIZE, clamps that answer into the window and stores the difference in clientInsets. The
 * other functions read those insets to convert between widget and client coordinates. When the
 * top-left inset changes, child widgets move by the same amount, so they keep their place relative
 * to the client corner.
 */
#include "platform/win32/ui/window_client.h"

#include <algorithm>

#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_placement.h"
#include "platform/win32/ui/window_widget.h"

namespace win32::ui {

QRect ClientRect(const CWindowPtr& entry) {
  QWindowWidget* widget = Widget(entry);
  if (!widget) return QRect();
  const RECT& in = entry->clientInsets;
  QRect whole = widget->rect();
  // Each size is clamped at zero. For example, a 200x100 widget with insets {4,30,4,4} gives a
  // rectangle at (4,30) of 192x66; insets wider than the widget give a width of 0.
  return QRect(QPoint(in.left, in.top), QSize(std::max(0, whole.width() - in.left - in.right),
                                              std::max(0, whole.height() - in.top - in.bottom)));
}

QPoint ClientOrigin(const CWindowPtr& entry) { return QPoint(entry->clientInsets.left, entry->clientInsets.top); }

QPoint ParentClientOrigin(const CWindowPtr& entry) {
  CWindowPtr parent = entry->parent ? Registry().Find(entry->parent) : nullptr;
  return parent ? ClientOrigin(parent) : QPoint(0, 0);
}

RECT WindowRectInParent(const CWindowPtr& entry) {
  QWindowWidget* widget = Widget(entry);
  if (!widget) return RECT{0, 0, 0, 0};
  // A top-level widget's geometry is already on the screen. A child's geometry is in the parent
  // widget's coordinates, so the parent's client corner is subtracted.
  QRect r = widget->isWindow() ? widget->geometry() : widget->geometry().translated(-ParentClientOrigin(entry));
  return ToRect(r);
}

void CalculateClientArea(const CWindowPtr& entry, bool validRects) {
  QWindowWidget* widget = Widget(entry);
  // calculatingClient stops re-entry: if answering WM_NCCALCSIZE leads back here for the same
  // window, the nested call returns at once.
  if (!widget || entry->calculatingClient) return;
  entry->calculatingClient = true;
  RECT window = WindowRectInParent(entry);
  WINDOWPOS position{
      entry->hwnd, nullptr, window.left, window.top, window.right - window.left, window.bottom - window.top, 0};
  // All three rectangles start as the window rectangle; the procedure's answer is read back from
  // rgrc[0].
  NCCALCSIZE_PARAMS params{{window, window, window}, &position};
  CallProcedure(entry, WM_NCCALCSIZE, validRects ? TRUE : FALSE, reinterpret_cast<LPARAM>(&params));
  entry->calculatingClient = false;

  // A client rectangle outside the window is cut to it.
  RECT client = params.rgrc[0];
  client.left = std::clamp(client.left, window.left, window.right);
  client.top = std::clamp(client.top, window.top, window.bottom);
  // Right and bottom are clamped to at least left and top, so the size never goes negative: in a
  // 0..100 window, a client left of 120 becomes 100 and the width becomes 0.
  client.right = std::clamp(client.right, client.left, window.right);
  client.bottom = std::clamp(client.bottom, client.top, window.bottom);
  RECT insets{client.left - window.left, client.top - window.top, window.right - client.right,
              window.bottom - client.bottom};
  RECT& old = entry->clientInsets;
  bool changed =
      insets.left != old.left || insets.top != old.top || insets.right != old.right || insets.bottom != old.bottom;
  // For example, old insets (0,0) and new ones (4,30) move every child widget by (4,30).
  QPoint shift(insets.left - old.left, insets.top - old.top);
  entry->clientInsets = insets;
  if (changed) {
    if (!shift.isNull())
      for (const CWindowPtr& child : Registry().ChildrenOf(entry->hwnd))
        if (QWindowWidget* childWidget = Widget(child)) childWidget->move(childWidget->pos() + shift);
    widget->update();
  }
  // This runs even when the insets did not change.
  FollowParentClient(entry);
}

}  // namespace win32::ui
