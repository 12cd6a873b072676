// The client area inside a window: WM_NCCALCSIZE decides it, the window's coordinates,
// children and painting start at its corner.
#pragma once

#include <QPoint>
#include <QRect>

#include "platform/win32/ui/window_core.h"

namespace win32::ui {

// The client rectangle in the widget's coordinates (the whole window's).
QRect ClientRect(const CWindowPtr& entry);
QPoint ClientOrigin(const CWindowPtr& entry);
// Where a child's coordinates start inside its parent's widget: the parent's client corner.
QPoint ParentClientOrigin(const CWindowPtr& entry);
// The window's rectangle where its position is given: in the parent's client area for a
// child, on the screen otherwise.
RECT WindowRectInParent(const CWindowPtr& entry);
// Asks the window for its client area (WM_NCCALCSIZE; `validRects` is its wParam), moves its
// children with the client corner and lets maximised children fill the new client area.
void CalculateClientArea(const CWindowPtr& entry, bool validRects);

}  // namespace win32::ui
