// Where a window may be and goes: the sizes WM_GETMINMAXINFO allows, and maximising,
// minimising and restoring, which the layer keeps itself because no window manager may be
// there (Xvfb, offscreen) and Qt's own maximising would follow the window manager's rules.
#pragma once

#include <QSize>

#include "platform/win32/ui/window_core.h"

namespace win32::ui {

// The layer's defaults, then what the window makes of them.
MINMAXINFO QueryMinMaxInfo(const CWindowPtr& entry);
// A top-level window with a sizing border is held to its minimum tracking size, whoever
// sizes it; the widget keeps the same minimum for the window manager.
QSize HeldSize(const CWindowPtr& entry, QSize size);
// Where the window goes when maximised: in its parent's client area, or on the screen.
RECT MaximizedRect(const CWindowPtr& entry);
// Moves the widget to `rect`, given where the window's position lives (see
// WindowRectInParent).
void PlaceWindow(const CWindowPtr& entry, const RECT& rect);
void Maximize(const CWindowPtr& entry);
void Minimize(const CWindowPtr& entry);
void Restore(const CWindowPtr& entry);
// Maximised children of `parent` fill its client area again.
void FollowParentClient(const CWindowPtr& parent);
// WM_SIZE's kind for the window's state.
WPARAM SizeKind(const CWindowPtr& entry);

}  // namespace win32::ui
