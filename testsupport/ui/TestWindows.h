// Windows of the window layer for tests: a host frame as a native host makes one, and names
// that no other test process uses for its classes and titles (the window directory is shared
// by the user's processes).
//
//   HWND frame = testsupport::MakeFrame(L"host");
//   const std::wstring cls = testsupport::UniqueName(L"PeerClass");
#pragma once

#include <string>

#include "platform/win32.h"

namespace testsupport {

// A host frame made by CreateWindowExW, shown, at (x, y) with the size given.
HWND MakeFrame(const wchar_t* title, int x = 50, int y = 60, int width = 400, int height = 300);
// `base` followed by this test process's id.
std::wstring UniqueName(const wchar_t* base);

}  // namespace testsupport
