// Inside the window layer: handles for Qt top-level windows that the layer did not make (a Qt
// dialog, a widget hosted in a native window). On Windows every Qt top-level window is a
// native window with a handle; here it gets one from the layer on request.
#pragma once

#include "platform/win32/ui/window_core.h"

namespace win32::ui {

// The class name such windows carry, the one Qt gives its top-level windows.
inline constexpr const wchar_t* kQtWindowClass = L"Qt5QWindowIcon";

// The Qt widget behind an entry made for a Qt window; nullptr for the layer's own windows.
QWidget* QtWindow(const CWindowPtr& entry);
// Keyboard focus to a Qt window, as SetFocus gives it: the window is activated and hears
// WM_SETFOCUS (wParam: the window that had the focus).
void FocusQtWindow(const CWindowPtr& entry, HWND previous);
// The thread's key state follows the input of every Qt widget of the GUI thread, not only
// the layer's windows (a Qt window's input is the thread's input on Windows too).
void EnsureInputWatch();

}  // namespace win32::ui
