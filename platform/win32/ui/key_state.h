// The thread's keyboard state as Windows keeps it for GetKeyState: what the last key or
// mouse message the thread took says about each key (down, and toggled by each press).
#pragma once

#include <Qt>

#include "platform/win32/message.h"

namespace win32::ui {

// Called before a key or mouse message goes to the window.
void NoteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
void NoteKey(WPARAM virtualKey, bool down);

}  // namespace win32::ui
