/*
 * Keeps a per-thread table of 256 virtual-key bytes, where bit 0x80 means down and bit 0x01 is the
 * toggle, and answers GetKeyState from it. NoteKey and NoteInputState update the table from the
 * modifiers and buttons of each incoming input message.
 */
#include "platform/win32/ui/key_state.h"
#include "platform/win32/ui/window_qt.h"

#include <array>

namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;
constexpr WPARAM kLeftButton = 0x01, kRightButton = 0x02, kMiddleButton = 0x04;

// The table is thread_local, so each thread sees only the key state noted on that thread; it
// starts all zero (every key up and untoggled).
std::array<BYTE, 256>& Keys() {
  thread_local std::array<BYTE, 256> t_keys{};
  return t_keys;
}

}  // namespace

namespace win32::ui {

void NoteKey(WPARAM virtualKey, bool down) {
  if (virtualKey == 0 || virtualKey > 0xFF) return;
  BYTE& key = Keys()[virtualKey];
  // The toggle flips only when a key goes from up to down, so repeated down notes for a held key
  // toggle it once; e.g. 0x00 noted down becomes 0x81, and noted up becomes 0x01.
  if (down && !(key & kDown)) key ^= kToggled;
  key = static_cast<BYTE>(down ? (key | kDown) : (key & ~kDown));
}

void NoteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  NoteKey(VK_SHIFT, modifiers & Qt::ShiftModifier);
  NoteKey(VK_CONTROL, modifiers & Qt::ControlModifier);
  NoteKey(VK_MENU, modifiers & Qt::AltModifier);
  NoteKey(kLeftButton, buttons & Qt::LeftButton);
  NoteKey(kRightButton, buttons & Qt::RightButton);
  NoteKey(kMiddleButton, buttons & Qt::MiddleButton);
}

}  // namespace win32::ui

SHORT GetKeyState(int virtualKey) {
  win32::ui::EnsureInputWatch();
  if (virtualKey <= 0 || virtualKey > 0xFF) return 0;
  BYTE key = Keys()[static_cast<size_t>(virtualKey)];
  // A down key gives a negative SHORT and the toggle gives bit 0; e.g. byte 0x81 returns 0xFF81,
  // and 0x01 returns 1.
  return static_cast<SHORT>(((key & kDown) ? 0xFF80 : 0) | (key & kToggled));
}
