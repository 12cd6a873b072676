// Window classes, and the creation and destruction of windows in Windows order.
#include <QApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/strings.h"
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_client.h"
#include "platform/win32/ui/window_directory.h"
#include "platform/win32/ui/window_placement.h"
#include "platform/win32/ui/window_qt.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::CalculateClientArea;
using win32::ui::CanHaveWidgets;
using win32::ui::ClientOrigin;
using win32::ui::CWindowClass;
using win32::ui::CWindowEntry;
using win32::ui::CWindowPtr;
using win32::ui::Entry;
using win32::ui::HeldSize;
using win32::ui::kDesktop;
using win32::ui::MaximizedRect;
using win32::ui::OnOwnThread;
using win32::ui::PlaceWindow;
using win32::ui::QWindowWidget;
using win32::ui::RegisterBuiltinClasses;
using win32::ui::Registry;
using win32::ui::TopLevelFlags;
using win32::ui::Widget;
using win32::ui::WindowRectInParent;

#define ERROR_CANNOT_FIND_WND_CLASS_ 1407L
#define ERROR_CLASS_ALREADY_EXISTS_ 1410L

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RegisterBuiltinClasses();
  static ATOM s_next = 0xC100;
  if (!Registry().RegisterClass({wc->lpszClassName, wc->lpfnWndProc, wc->hbrBackground})) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS_);
    return 0;
  }
  return s_next++;
}

// As on Windows, a class with windows left stays registered.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  CWindowClass known;
  if (!className || !Registry().FindClass(className, known)) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  for (const CWindowPtr& entry : Registry().All()) {
    if (!entry->destroying && win32::EqualsNoCase(entry->className, className)) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  return Registry().UnregisterClass(className) ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  RegisterBuiltinClasses();
  CWindowClass windowClass;
  if (!className || !Registry().FindClass(className, windowClass)) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS_);
    return nullptr;
  }
  bool messageOnly = parent == HWND_MESSAGE;
  if (parent == kDesktop || messageOnly) parent = nullptr;
  CWindowPtr parentEntry = parent ? Entry(parent) : nullptr;
  if (parent && !parentEntry) return nullptr;
  if ((style & WS_CHILD) && !parentEntry) {
    SetLastError(1406L);  // ERROR_TLW_WITH_WSCHILD
    return nullptr;
  }
  win32::ui::EnsureDirectoryPresence();
  // The thread's key state, and the way of the Qt windows' keys, from the first window on.
  win32::ui::EnsureInputWatch();

  auto entry = std::make_shared<CWindowEntry>();
  entry->hwnd = win32::ui::CWindowDirectory::Instance().AllocateHandle();
  entry->className = windowClass.name;
  entry->title = windowName ? windowName : L"";
  entry->style = style & ~WS_VISIBLE;
  entry->exStyle = exStyle;
  entry->proc = windowClass.proc;
  entry->enabled = !(style & WS_DISABLED);
  if (style & WS_CHILD) {
    entry->parent = parent;
    entry->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parentEntry) {
    // The owner of a pop-up is the top-level window of the given parent.
    CWindowPtr top = parentEntry;
    while (top->parent) top = Registry().Find(top->parent);
    entry->owner = top->hwnd;
  }
  entry->queue = win32::ui::CThreadQueue::Current();
  entry->tid = win32::ui::CurrentThreadId();

  if (!messageOnly && CanHaveWidgets()) {
    win32::ui::EnsureSessionBridge();
    QWidget* parentWidget = (style & WS_CHILD) ? Widget(parentEntry) : nullptr;
    Qt::WindowFlags flags = (style & WS_CHILD) ? Qt::Widget : TopLevelFlags(style, exStyle);
    auto* widget = new QWindowWidget(entry->hwnd, parentWidget, flags);
    if (x == CW_USEDEFAULT) x = y = 0;
    const bool defaultSize = width == CW_USEDEFAULT;
    if (defaultSize) width = height = 0;
    // The system sizes an overlapped window left to it: three quarters of the screen.
    if (defaultSize && !(style & (WS_CHILD | WS_POPUP)) && QGuiApplication::primaryScreen()) {
      const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
      width = screen.width() * 3 / 4;
      height = screen.height() * 3 / 4;
    }
    // A child's position is in its parent's client area.
    QPoint origin = (style & WS_CHILD) ? ClientOrigin(parentEntry) : QPoint(0, 0);
    widget->setGeometry(x + origin.x(), y + origin.y(), std::max(width, 0), std::max(height, 0));
    if (!(style & WS_CHILD)) widget->setWindowTitle(QString::fromStdWString(entry->title));
    if (!entry->enabled) widget->setEnabled(false);
    // Qt shows a child with its parent unless it was hidden on purpose; a window without
    // WS_VISIBLE stays hidden until ShowWindow.
    widget->hide();
    entry->widget = widget;
  }
  Registry().Add(entry);
  if (entry->queue->m_createHook) entry->queue->m_createHook(entry->hwnd);

  // Windows order: WM_GETMINMAXINFO (the size is held, a maximised window placed), then
  // WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE.
  if (QWindowWidget* widget = Widget(entry)) {
    widget->resize(HeldSize(entry, widget->size()));
    if (style & WS_MAXIMIZE) {
      entry->restoreRect = WindowRectInParent(entry);
      PlaceWindow(entry, MaximizedRect(entry));
    }
  }
  CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  if (!win32::ui::CallProcedure(entry, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(entry->hwnd);
    return nullptr;
  }
  CalculateClientArea(entry, false);
  if (win32::ui::CallProcedure(entry, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(entry->hwnd);
    return nullptr;
  }
  Registry().Publish();
  if (style & WS_VISIBLE) ShowWindow(entry->hwnd, SW_SHOW);
  return entry->hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  if (!OnOwnThread(entry)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (win32::ui::QtWindow(entry)) {
    // A Qt window ends with its widget. When its recorded parent goes, it stands alone again.
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    entry->parent = nullptr;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Owned pop-ups go first, then the window hears WM_DESTROY, then its children.
  for (const CWindowPtr& owned : Registry().OwnedBy(hwnd)) DestroyWindow(owned->hwnd);
  if (QWindowWidget* widget = Widget(entry)) widget->hide();
  win32::ui::CallProcedure(entry, WM_DESTROY, 0, 0);
  for (const CWindowPtr& child : Registry().ChildrenOf(hwnd)) DestroyWindow(child->hwnd);
  if (entry->queue) entry->queue->KillTimersOf(hwnd);
  win32::ui::CallProcedure(entry, WM_NCDESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    entry->destroying = true;
  }
  Registry().Remove(hwnd);
  if (QWindowWidget* widget = Widget(entry)) {
    // The widget may be inside one of its own event handlers (WM_CLOSE from closeEvent).
    widget->setParent(nullptr);
    widget->deleteLater();
  }
  Registry().Publish();
  return TRUE;
}
