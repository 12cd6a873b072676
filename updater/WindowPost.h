// How the updater's worker threads post messages to a window (progress of a download).
// The window layer installs its PostMessageW here at start-up; tests install an observer.
// Until something is installed, posts are dropped.
#pragma once

#include <functional>

#include "platform/win32.h"

using WindowPostFunction = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

// Replaces the function that delivers posts; an empty function drops them.
void SetWindowPostFunction(WindowPostFunction post);

// Posts through the installed function; FALSE when none is installed or it failed.
BOOL PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
