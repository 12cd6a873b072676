// What the window functions share: a handle's entry and widget, the desktop window, the
// built-in classes, the Qt flags of a top-level window and the screen's rectangles.
#pragma once

#include <QRect>

#include <string>

#include "platform/win32/ui/window_core.h"

namespace win32::ui {

// The desktop is a window of its own that nothing owns; dialogs made with it as parent
// have no owner.
inline HWND const kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));

CWindowRegistry& Registry();
std::wstring Lower(std::wstring text);
// "#32770", "Button", "Static" and "MDICLIENT".
void RegisterBuiltinClasses();
LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The live entry of a window of this process; nullptr (last error set) for any other handle.
CWindowPtr Entry(HWND hwnd);
QWindowWidget* Widget(const CWindowPtr& entry);
bool OnOwnThread(const CWindowPtr& entry);
// Widgets can be made only on the thread of a QApplication.
bool CanHaveWidgets();
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle);
void PublishIfTopLevel(const CWindowPtr& entry);

QRect ScreenRect(bool workArea);
RECT ToRect(const QRect& r);

}  // namespace win32::ui
