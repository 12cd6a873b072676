// The environment's bars for the main frame (see EnvKit.h for what each does): windows that the
// window-tool factory makes hidden and top-level, and the frame makes its children, places and
// shows. Every bar notes the messages a frame sends or posts it; the caption, tool and bottom
// bars also act. The bars live on the UI thread until their windows end (with the frame, or at
// the environment's end for the ones no frame took).
#pragma once

#include <string>

class CWnd;

namespace envkit {

// A new bar of the kind (1 caption, 2 tool, 3 bottom, 5 trade, 7 tree), or null for another kind
// or when its window cannot be made (logged).
CWnd* MakeBar(int kind);
// Destroys the bars that still have windows (the environment's end).
void DestroyBars();
// Shows the status line on the bottom bar, when there is one.
void ShowStatusText(const std::wstring& text);

}  // namespace envkit
