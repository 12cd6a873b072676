/*
 * Gives the window functions their shared helpers. They reach the process-wide window registry and
 * register the four built-in classes once. They turn a handle into its live entry and Qt widget,
 * and decide whether the calling thread may create widgets. They map Win32 styles to Qt top-level
 * flags and give the primary screen's rectangles in RECT form. Callers are expected to call
 * RegisterBuiltinClasses before looking up a class, and to go through Entry before touching a
 * window's state.
 */
#include "platform/win32/ui/window_access.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <cwctype>
#include <mutex>

#include "platform/win32/errors.h"
#include "platform/win32/ui/window_widget.h"

namespace win32::ui {

CWindowRegistry& Registry() { return CWindowRegistry::Instance(); }

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

void RegisterBuiltinClasses() {
  static std::once_flag s_once;
  // call_once lets any number of threads call this while the classes are registered only once per
  // process.
  std::call_once(s_once, [] {
    // Dialogs use COLOR_BTNFACE, controls draw their own look (see QWindowWidget).
    Registry().RegisterClass({L"#32770", nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))});
    Registry().RegisterClass({L"Button", nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))});
    Registry().RegisterClass({L"Static", nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))});
    Registry().RegisterClass({L"MDICLIENT", &MdiClientProc, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(12 + 1))});
  });
}

CWindowPtr Entry(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  // An entry marked as destroying counts as invalid even while the registry still holds it.
  if (!entry || entry->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return entry;
}

QWindowWidget* Widget(const CWindowPtr& entry) { return entry ? entry->widget.data() : nullptr; }

bool OnOwnThread(const CWindowPtr& entry) { return entry->tid == win32::ui::CurrentThreadId(); }

bool CanHaveWidgets() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle) {
  Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
  // The frame stays only when both bits of WS_CAPTION are set; for example, a style of plain
  // WS_POPUP gives a frameless window.
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

void PublishIfTopLevel(const CWindowPtr& entry) {
  if (!entry->parent) Registry().Publish();
}

QRect ScreenRect(bool workArea) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen this returns a fixed 1024x768 rectangle at the origin.
  if (!screen) return QRect(0, 0, 1024, 768);
  return workArea ? screen->availableGeometry() : screen->geometry();
}

// RECT keeps exclusive right and bottom edges: QRect(10, 20, 30, 40) becomes {10, 20, 40, 60}.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace win32::ui
