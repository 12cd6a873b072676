/*
 * Makes a visible top-level frame with no parent or menu, and names suffixed with the process id
 * so that test processes running at once don't share them.
 */
#include "testsupport/ui/TestWindows.h"

namespace testsupport {

HWND MakeFrame(const wchar_t* title, int x, int y, int width, int height) {
  return CreateWindowExW(0, L"#32770", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

std::wstring UniqueName(const wchar_t* base) {
  return std::wstring(base) + L"-" + std::to_wstring(GetCurrentProcessId());
}

}  // namespace testsupport
