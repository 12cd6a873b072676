// The default window procedure: what a window does with a message its own procedure passes on.
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::CWindowPtr;
using win32::ui::Lower;
using win32::ui::QWindowWidget;
using win32::ui::Registry;
using win32::ui::Widget;

// A null procedure falls to the default handling.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only this process's windows are found; any other handle gives 0 for every message. The class
  // name is lowered once so the comparisons below ignore case.
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return 0;
  std::wstring cls = Lower(entry->className);
  QWindowWidget* widget = Widget(entry);
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE:
      // A dialog's default is its cancel command; any other window is destroyed.
      if (cls == L"#32770") SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
      else DestroyWindow(hwnd);
      return 0;
    // Returning 1 reports the background as erased.
    case WM_ERASEBKGND: entry->defaultErase = true; return 1;
    case WM_PAINT: entry->defaultPaint = true; return 0;
    case WM_NCPAINT: entry->defaultNcPaint = true; return 0;
    case WM_NCCALCSIZE:     // the whole window stays client area
    case WM_GETMINMAXINFO:  // the layer's defaults stand
      return 0;
    case WM_NCACTIVATE:
      if (widget) widget->update();
      return TRUE;
    case WM_SYSCOMMAND:
      // Masking the low four bits lets a command with them set still match its SC_ value.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_SETTEXT: return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return GetWindowTextLengthW(hwnd);
    case WM_SETFONT:
      // A nonzero lParam asks for a redraw with the new font.
      entry->font = static_cast<LONG_PTR>(wParam);
      if (widget && lParam) widget->update();
      return 0;
    case WM_GETFONT: return entry->font;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_LBUTTONDOWN:
      // Only the button class tracks a press.
      if (cls == L"button") {
        entry->pressed = true;
        if (widget) widget->update();
      }
      return 0;
    case WM_LBUTTONUP: {
      // A release clears the press in any case. Coordinates are signed 16-bit, so 0xFFFB in the
      // low word is -5 and lies outside the widget. A pressed button, or a static with SS_NOTIFY,
      // sends BN_CLICKED with its id to its parent only when released inside.
      bool wasPressed = entry->pressed;
      entry->pressed = false;
      if (widget && wasPressed) widget->update();
      bool inside =
          widget && widget->rect().contains(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      bool notifies = (cls == L"button" && wasPressed) || (cls == L"static" && (entry->style & SS_NOTIFY));
      if (notifies && inside && entry->parent)
        SendMessageW(entry->parent, WM_COMMAND, MAKEWPARAM(entry->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    default: return 0;
  }
}
