// Windows: creation, destruction, state, geometry, properties and the search by class and
// title across the user's processes.
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cwctype>

#include "platform/win32/errors.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/ui/window_directory.h"
#include "platform/win32/ui/window_widget.h"

using win32::ui::CWindowClass;
using win32::ui::CWindowEntry;
using win32::ui::CWindowPtr;
using win32::ui::CWindowRegistry;
using win32::ui::QWindowWidget;

// Error codes set by RegisterClassExW when a class name is already registered and by
// CreateWindowExW when the class is unknown.
#define ERROR_CANNOT_FIND_WND_CLASS_ 1407L
#define ERROR_CLASS_ALREADY_EXISTS_ 1410L

namespace {

// The desktop is a window of its own that nothing owns; dialogs made with it as parent
// have no owner.
HWND const kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));

CWindowRegistry& Registry() { return CWindowRegistry::Instance(); }

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Registers the three built-in classes once per process. Class registration and window creation
// both call it first, so the built-in names exist before any lookup or any caller's class.
void RegisterBuiltinClasses() {
  static std::once_flag s_once;
  std::call_once(s_once, [] {
    // Dialogs use COLOR_BTNFACE, controls draw their own look (see QWindowWidget).
    Registry().RegisterClass({L"#32770", nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))});
    Registry().RegisterClass({L"Button", nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))});
    Registry().RegisterClass({L"Static", nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))});
  });
}

// Gives nullptr with ERROR_INVALID_WINDOW_HANDLE for a handle not in this process's registry or
// one that is being destroyed.
CWindowPtr Entry(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry || entry->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return entry;
}

QWindowWidget* Widget(const CWindowPtr& entry) { return entry ? entry->widget.data() : nullptr; }

// Compares the thread that created the window with the caller; DestroyWindow refuses any other
// thread.
bool OnOwnThread(const CWindowPtr& entry) { return entry->tid == win32::ui::CurrentThreadId(); }

// Widgets need a QApplication rather than a bare core application, and they must be made on its
// thread; windows made elsewhere exist without a widget, and geometry queries then report empty
// rectangles.
bool CanHaveWidgets() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The Qt flags for a top-level window come from its caption bits, WS_EX_TOOLWINDOW and
// WS_EX_TOPMOST; the style setters rebuild them whenever one of these changes.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle) {
  Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

// Child windows are not republished by this helper; only windows without a parent trigger it.
void PublishIfTopLevel(const CWindowPtr& entry) {
  if (!entry->parent) Registry().Publish();
}

// Gives the primary screen's full or available geometry, or a fixed 1024x768 rectangle when there
// is no screen.
QRect ScreenRect(bool workArea) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return QRect(0, 0, 1024, 768);
  return workArea ? screen->availableGeometry() : screen->geometry();
}

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A null class or an atom-sized value below 0x10000 matches every class; any other name is
// compared without regard to case, so "static" matches "Static".
bool ClassMatches(LPCWSTR wanted, const std::wstring& actual) {
  if (!wanted || reinterpret_cast<uintptr_t>(wanted) < 0x10000) return true;  // any class, or an atom
  return Lower(wanted) == Lower(actual);
}

}  // namespace

// ---- classes and creation ----

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // A class needs a name; without a structure or a name, nothing is registered and 0 comes back.
  if (!wc || !wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Built-ins come first so their names are taken before any caller's class.
  RegisterBuiltinClasses();
  // Atoms are counted per process from this start and are not tied to the name; a failed
  // registration does not use one up.
  static ATOM s_next = 0xC100;
  if (!Registry().RegisterClass({wc->lpszClassName, wc->lpfnWndProc, wc->hbrBackground})) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS_);
    return 0;
  }
  return s_next++;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  return className && Registry().UnregisterClass(className) ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  RegisterBuiltinClasses();
  CWindowClass windowClass;
  // A null class name, or one that is not registered in the registry, fails before any state is
  // made.
  if (!className || !Registry().FindClass(className, windowClass)) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS_);
    return nullptr;
  }
  // HWND_MESSAGE gives a message-only window, which has no parent and never gets a widget.
  bool messageOnly = parent == HWND_MESSAGE;
  // The desktop as parent also means no parent, so a pop-up made with it gets no owner.
  if (parent == kDesktop || messageOnly) parent = nullptr;
  CWindowPtr parentEntry = parent ? Entry(parent) : nullptr;
  // A parent that is not a live window of this process fails with the error that Entry set.
  if (parent && !parentEntry) return nullptr;
  // WS_CHILD needs a real parent, and the desktop and HWND_MESSAGE fail here too because they were
  // cleared above.
  if ((style & WS_CHILD) && !parentEntry) {
    SetLastError(1406L);  // ERROR_TLW_WITH_WSCHILD
    return nullptr;
  }
  win32::ui::EnsureDirectoryPresence();

  auto entry = std::make_shared<CWindowEntry>();
  entry->hwnd = win32::ui::CWindowDirectory::Instance().AllocateHandle();
  entry->className = windowClass.name;
  entry->title = windowName ? windowName : L"";
  // WS_VISIBLE is kept out of the stored style until the ShowWindow at the end, which runs after
  // WM_CREATE succeeds.
  entry->style = style & ~WS_VISIBLE;
  entry->exStyle = exStyle;
  entry->proc = windowClass.proc;
  entry->enabled = !(style & WS_DISABLED);
  if (style & WS_CHILD) {
    entry->parent = parent;
    // Only children keep the HMENU argument, as their control id.
    entry->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parentEntry) {
    // The owner of a pop-up is the top-level window of the given parent.
    CWindowPtr top = parentEntry;
    while (top->parent) top = Registry().Find(top->parent);
    // The chain of parents is climbed to its top, so a pop-up made with a button as parent is
    // owned by the button's top-level frame.
    entry->owner = top->hwnd;
  }
  entry->queue = win32::ui::CThreadQueue::Current();
  // The creating thread's id is what OnOwnThread checks, so only this thread may destroy the
  // window.
  entry->tid = win32::ui::CurrentThreadId();

  if (!messageOnly && CanHaveWidgets()) {
    win32::ui::EnsureSessionBridge();
    QWidget* parentWidget = (style & WS_CHILD) ? Widget(parentEntry) : nullptr;
    // Children become plain Qt child widgets of their parent's widget; top-level windows take
    // their flags from the styles.
    Qt::WindowFlags flags = (style & WS_CHILD) ? Qt::Widget : TopLevelFlags(style, exStyle);
    auto* widget = new QWindowWidget(entry->hwnd, parentWidget, flags);
    // CW_USEDEFAULT in x sets both x and y to 0, and in width it sets both width and height to 0;
    // negative sizes are clamped to 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    if (!(style & WS_CHILD)) widget->setWindowTitle(QString::fromStdWString(entry->title));
    if (!entry->enabled) widget->setEnabled(false);
    // Qt shows a child with its parent unless it was hidden on purpose; a window without
    // WS_VISIBLE stays hidden until ShowWindow.
    widget->hide();
    entry->widget = widget;
  }
  // The entry is added before WM_NCCREATE, so the window procedure can already use the handle with
  // calls such as SetWindowTextW while creation runs.
  Registry().Add(entry);
  // The thread queue's create hook sees each new handle before any creation message is sent.
  if (entry->queue->m_createHook) entry->queue->m_createHook(entry->hwnd);

  // The structure is filled in its declared order (parameter, instance, menu, parent, cy, cx, y,
  // x, style, name, class, extended style), with the parent already cleared for the desktop and
  // HWND_MESSAGE and with the position after any CW_USEDEFAULT reset.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // FALSE from WM_NCCREATE or -1 from WM_CREATE destroys the partly made window and returns
  // nullptr; DefWindowProcW answers TRUE to WM_NCCREATE, so a class without a procedure passes.
  if (!win32::ui::CallProcedure(entry, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      win32::ui::CallProcedure(entry, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(entry->hwnd);
    return nullptr;
  }
  Registry().Publish();
  // Applying WS_VISIBLE through ShowWindow sets the style bit and shows the widget, the same way a
  // later show does.
  if (style & WS_VISIBLE) ShowWindow(entry->hwnd, SW_SHOW);
  return entry->hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  // Only the creating thread may destroy the window; other threads get ERROR_ACCESS_DENIED.
  if (!OnOwnThread(entry)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Owned pop-ups go first, then the window hears WM_DESTROY, then its children.
  for (const CWindowPtr& owned : Registry().OwnedBy(hwnd)) DestroyWindow(owned->hwnd);
  if (QWindowWidget* widget = Widget(entry)) widget->hide();
  win32::ui::CallProcedure(entry, WM_DESTROY, 0, 0);
  for (const CWindowPtr& child : Registry().ChildrenOf(hwnd)) DestroyWindow(child->hwnd);
  // Timers are killed after the children are gone and before WM_NCDESTROY.
  if (entry->queue) entry->queue->KillTimersOf(hwnd);
  win32::ui::CallProcedure(entry, WM_NCDESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    // The flag is set under the registry mutex, and from here Entry, IsWindow and GetDlgItem treat
    // the handle as gone.
    entry->destroying = true;
  }
  Registry().Remove(hwnd);
  if (QWindowWidget* widget = Widget(entry)) {
    // The widget may be inside one of its own event handlers (WM_CLOSE from closeEvent).
    widget->setParent(nullptr);
    // deleteLater frees the widget once control is back in the event loop; detaching it first also
    // keeps a parent widget's deletion from deleting it directly.
    widget->deleteLater();
  }
  Registry().Publish();
  return TRUE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null procedure falls back to the default handling.
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Unknown handles give 0. Class names are compared in lower case, so the registered "Button" and
// "Static" match "button" and "static".
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return 0;
  std::wstring cls = Lower(entry->className);
  QWindowWidget* widget = Widget(entry);
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      // A dialog's default is its cancel command; any other window is destroyed.
      if (cls == L"#32770") SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
      else DestroyWindow(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // The flag records that the default erase ran, and the return of 1 reports the background as
      // erased.
      entry->defaultErase = true;
      return 1;
    case WM_PAINT:
      entry->defaultPaint = true;
      return 0;
    case WM_SETTEXT:
      // The text messages go through the same functions as the direct calls, so the title is kept
      // only in the entry.
      return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
      return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return GetWindowTextLengthW(hwnd);
    case WM_SETFONT:
      // The font handle is stored as given, and a nonzero lParam asks for a repaint.
      entry->font = static_cast<LONG_PTR>(wParam);
      if (widget && lParam) widget->update();
      return 0;
    case WM_GETFONT:
      return entry->font;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_LBUTTONDOWN:
      // Only windows of the button class track the pressed state.
      if (cls == L"button") {
        entry->pressed = true;
        if (widget) widget->update();
      }
      return 0;
    case WM_LBUTTONUP: {
      bool wasPressed = entry->pressed;
      // A release always clears the pressed state, even when no notification follows.
      entry->pressed = false;
      if (widget && wasPressed) widget->update();
      // The coordinates are cast through short, so a release left of or above the window stays
      // negative and falls outside; for example, a low word of 0xFFFB gives x = -5.
      bool inside = widget && widget->rect().contains(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      // A button notifies only when the press began on it; a static control with SS_NOTIFY
      // notifies on release alone.
      bool notifies = (cls == L"button" && wasPressed) || (cls == L"static" && (entry->style & SS_NOTIFY));
      if (notifies && inside && entry->parent)
        SendMessageW(entry->parent, WM_COMMAND, MAKEWPARAM(entry->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    default:
      return 0;
  }
}

// ---- state ----

BOOL IsWindow(HWND hwnd) {
  // The desktop always counts as a window; this process's windows count until they are marked as
  // destroying, and other handles are checked against the directory of other processes.
  if (hwnd == kDesktop) return TRUE;
  if (CWindowPtr entry = Registry().Find(hwnd)) return entry->destroying ? FALSE : TRUE;
  win32::ui::CWindowRecord record;
  return hwnd && win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return FALSE;
  // With a widget, Qt's visibility is used, which is false when any ancestor is hidden; without
  // one, the WS_VISIBLE bit kept by ShowWindow answers.
  if (QWindowWidget* widget = Widget(entry)) return widget->isVisible() ? TRUE : FALSE;
  return (entry->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  // Only the window's own flag counts; a disabled parent or owner does not change the result.
  return entry && entry->enabled ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  // The result is the state before the call, so disabling an enabled window returns FALSE.
  bool wasDisabled = !entry->enabled;
  if (entry->enabled != static_cast<bool>(enable)) {
    // Storing the flag first means a WM_ENABLE handler already sees the new state; the message is
    // sent only on a change.
    entry->enabled = enable;
    // Owned pop-ups are no Qt children of their owner, so this reaches only its controls.
    if (QWindowWidget* widget = Widget(entry)) widget->setEnabled(enable);
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  BOOL wasVisible = IsWindowVisible(hwnd);
  // Every command except SW_HIDE marks the window as visible, including the minimizing ones.
  if (cmdShow == SW_HIDE) entry->style &= ~WS_VISIBLE;
  else entry->style |= WS_VISIBLE;
  QWindowWidget* widget = Widget(entry);
  // A window without a widget keeps only the style bit, and still returns its earlier visibility.
  if (!widget) return wasVisible;
  switch (cmdShow) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    case SW_RESTORE:
    // Restoring with showNormal applies only to top-level widgets; a child is simply shown.
    case SW_SHOWNORMAL: widget->isWindow() ? widget->showNormal() : widget->show(); break;
    default: widget->show(); break;
  }
  return wasVisible;
}

BOOL IsIconic(HWND hwnd) {
  // A window without a widget is never reported as minimized or maximized.
  QWindowWidget* widget = Widget(Registry().Find(hwnd));
  return widget && widget->isMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  QWindowWidget* widget = Widget(Registry().Find(hwnd));
  return widget && widget->isMaximized() ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  {
    // The title is written under the registry mutex because GetWindowTextW and FindWindowExW read
    // it under the same lock, possibly from other threads.
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    entry->title = text ? text : L"";
  }
  if (QWindowWidget* widget = Widget(entry)) {
    // Only top-level windows show the title in their frame; controls are repainted so they draw
    // the new text.
    if (widget->isWindow()) widget->setWindowTitle(QString::fromStdWString(entry->title));
    widget->update();
  }
  // A change to a top-level title is published so other processes' searches see it.
  PublishIfTopLevel(entry);
  return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  // A null buffer or a count of zero or less writes nothing and returns 0.
  if (!text || maxCount <= 0) return 0;
  std::wstring title;
  if (CWindowPtr entry = Registry().Find(hwnd)) {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    title = entry->title;
  } else {
    win32::ui::CWindowRecord record;
    // Windows of other processes are read from the directory; an unknown handle leaves the title
    // empty, so the buffer gets just a terminator.
    if (hwnd && win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record)) title = record.title;
  }
  // At most maxCount - 1 characters are copied and a terminator always follows: "a longer title"
  // with maxCount 5 gives "a lo" and returns 4.
  size_t n = std::min(title.size(), static_cast<size_t>(maxCount - 1));
  std::copy_n(title.data(), n, text);
  text[n] = 0;
  return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  // Only this process's windows have a length here; any other handle gives 0.
  if (!entry) return 0;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  return static_cast<int>(entry->title.size());
}

int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
  if (!className || maxCount <= 0) return 0;
  std::wstring name;
  if (CWindowPtr entry = Registry().Find(hwnd)) {
    name = entry->className;
  } else {
    win32::ui::CWindowRecord record;
    // Unlike GetWindowTextW, an unknown handle writes nothing to the buffer here.
    if (!hwnd || !win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record)) return 0;
    name = record.className;
  }
  // The name is cut the same way as the title: "#32770" with maxCount 4 gives "#32" and returns 3.
  size_t n = std::min(name.size(), static_cast<size_t>(maxCount - 1));
  std::copy_n(name.data(), n, className);
  className[n] = 0;
  return static_cast<int>(n);
}

// ---- relations ----

HWND SetParent(HWND child, HWND newParent) {
  CWindowPtr entry = Entry(child);
  if (!entry) return nullptr;
  // Both the desktop and nullptr make the window top-level.
  if (newParent == kDesktop) newParent = nullptr;
  CWindowPtr parentEntry = newParent ? Entry(newParent) : nullptr;
  if (newParent && !parentEntry) return nullptr;
  // The old parent is reported as the desktop when the window had none.
  HWND old = entry->parent ? entry->parent : kDesktop;
  {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    entry->parent = newParent;
    // Any owner is dropped, so GetParent afterwards reports only the new parent.
    entry->owner = nullptr;
  }
  if (QWindowWidget* widget = Widget(entry)) {
    // Visibility is judged against the current Qt parent, or against the widget itself when it is
    // top-level, and it is restored after the move because Qt's setParent hides the widget.
    bool visible = widget->isVisibleTo(widget->parentWidget() ? widget->parentWidget() : widget);
    QWidget* parentWidget = Widget(parentEntry);
    if (parentWidget) widget->setParent(parentWidget, Qt::Widget);
    else widget->setParent(nullptr, TopLevelFlags(entry->style, entry->exStyle));
    if (visible || (entry->style & WS_VISIBLE)) widget->show();
  }
  Registry().Publish();
  return old;
}

HWND GetParent(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return nullptr;
  // A child reports its parent and a pop-up its owner; the desktop is never returned.
  return entry->parent ? entry->parent : entry->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return nullptr;
  // Only GW_OWNER, GW_CHILD, GW_HWNDFIRST and GW_HWNDNEXT are handled; any other relation gives
  // nullptr.
  if (relation == GW_OWNER) return entry->owner;
  if (relation == GW_CHILD) {
    auto children = Registry().ChildrenOf(hwnd);
    return children.empty() ? nullptr : children.front()->hwnd;
  }
  if (relation == GW_HWNDNEXT || relation == GW_HWNDFIRST) {
    // Siblings are the registry's children of the same parent, and nullptr stands for the
    // top-level windows; the last sibling has no next one and gives nullptr.
    auto siblings = Registry().ChildrenOf(entry->parent);
    if (relation == GW_HWNDFIRST) return siblings.empty() ? nullptr : siblings.front()->hwnd;
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
      if (siblings[i]->hwnd == hwnd) return siblings[i + 1]->hwnd;
  }
  return nullptr;
}

HWND GetDesktopWindow() { return kDesktop; }

HWND GetDlgItem(HWND dialog, int id) {
  // The first child with a matching id wins when ids repeat, and children that are being destroyed
  // are skipped.
  for (const CWindowPtr& child : Registry().ChildrenOf(dialog))
    if (child->id == id && !child->destroying) return child->hwnd;
  // The error is set whenever no child matches, even when the dialog handle itself is valid.
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  // Unknown handles give 0, the same as the id of a child made with a null HMENU.
  return entry ? static_cast<int>(entry->id) : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  // Only this process's top-level windows are listed; a FALSE from the callback stops the walk,
  // yet the result is always TRUE.
  for (const CWindowPtr& entry : Registry().ChildrenOf(nullptr))
    if (!entry->destroying && !proc(entry->hwnd, lParam)) break;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  // A FALSE from the callback stops the walk early; the result is TRUE either way.
  for (const CWindowPtr& entry : Registry().ChildrenOf(parent))
    if (!entry->destroying && !proc(entry->hwnd, lParam)) break;
  return TRUE;
}

// ---- geometry ----

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  // The desktop's rectangle is the primary screen's full geometry.
  if (hwnd == kDesktop) {
    *rect = ToRect(ScreenRect(false));
    return TRUE;
  }
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  QWindowWidget* widget = Widget(entry);
  *rect = widget ? ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())) : RECT{0, 0, 0, 0};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == kDesktop) {
    QRect r = ScreenRect(false);
    *rect = RECT{0, 0, r.width(), r.height()};
    return TRUE;
  }
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  QWindowWidget* widget = Widget(entry);
  *rect = widget ? RECT{0, 0, widget->width(), widget->height()} : RECT{0, 0, 0, 0};
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  // Without a widget the call succeeds but stores no position or size; for children, x and y are
  // relative to the parent.
  if (QWindowWidget* widget = Widget(entry)) {
    widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    if (repaint) widget->update();
  }
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return FALSE;
  QWindowWidget* widget = Widget(entry);
  if (widget) {
    // Position and size follow their SWP_NO* flags separately; negative sizes are clamped to 0.
    if (!(flags & SWP_NOMOVE)) widget->move(x, y);
    if (!(flags & SWP_NOSIZE)) widget->resize(std::max(cx, 0), std::max(cy, 0));
    if (!(flags & SWP_NOZORDER)) {
      if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // The extended style is updated too, so later rebuilds of the flags keep the topmost
        // state.
        entry->exStyle = insertAfter == HWND_TOPMOST ? (entry->exStyle | WS_EX_TOPMOST) : (entry->exStyle & ~WS_EX_TOPMOST);
        if (widget->isWindow()) {
          bool visible = widget->isVisible();
          // Changing a window flag re-creates the native window and hides it, so a visible window
          // is shown again.
          widget->setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == HWND_TOPMOST);
          if (visible) widget->show();
        }
      }
      // HWND_TOPMOST also raises the window; insertAfter as a specific window changes nothing in
      // the stacking order.
      if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) widget->raise();
      if (insertAfter == HWND_BOTTOM) widget->lower();
    }
  }
  // Showing and hiding go through ShowWindow, so the style bit is kept even for windows without a
  // widget.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (widget && (flags & SWP_FRAMECHANGED)) widget->update();
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  // The desktop leaves the point unchanged and succeeds when a point is given; any other handle
  // without a widget fails.
  if (!point || !widget) return hwnd == kDesktop && point;
  QPoint p = widget->mapToGlobal(QPoint(point->x, point->y));
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  if (!point || !widget) return hwnd == kDesktop && point;
  QPoint p = widget->mapFromGlobal(QPoint(point->x, point->y));
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT origin{0, 0};
  // A null or desktop handle counts as the screen, with origin 0,0.
  if (from && from != kDesktop) ClientToScreen(from, &origin);
  POINT target{0, 0};
  if (to && to != kDesktop) ClientToScreen(to, &target);
  // The offset is the difference between the two client origins. From a child whose client origin
  // is at 110,70 to a parent whose client origin is at 100,50 gives dx 10 and dy 20, so point 0,0
  // becomes 10,20.
  int dx = origin.x - target.x, dy = origin.y - target.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The offset is returned with dx packed into the low word and dy into the high word.
  return MAKELONG(dx, dy);
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  if (!widget) return FALSE;
  // The RECT's exclusive edges become a width and height, so {5, 5, 15, 25} updates a 10x20 area
  // at 5,5; the erase argument is not used.
  if (rect) widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
  else widget->update();
  return TRUE;
}

// Only the handle is checked; nothing is validated.
BOOL ValidateRect(HWND hwnd, const RECT*) { return Entry(hwnd) ? TRUE : FALSE; }

BOOL UpdateWindow(HWND hwnd) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  if (!widget) return FALSE;
  // A hidden window is not painted, yet the call still succeeds.
  if (widget->isVisible()) widget->repaint();
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void*, UINT flags) {
  // A window without a widget fails the whole call before anything is painted.
  if (!InvalidateRect(hwnd, rect, flags & RDW_ERASE)) return FALSE;
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

// ---- window longs and properties ----

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return 0;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  switch (index) {
    case GWL_STYLE: {
      // WS_VISIBLE is rebuilt from the widget's visibility relative to its parent, so a shown
      // child of a hidden frame still reports it; without a widget the stored bit is used.
      DWORD style = entry->style & ~WS_VISIBLE;
      QWindowWidget* widget = entry->widget.data();
      if (widget ? widget->isVisibleTo(widget->parentWidget() ? widget->parentWidget() : widget) : (entry->style & WS_VISIBLE))
        style |= WS_VISIBLE;
      // WS_DISABLED is added from the flag that EnableWindow keeps.
      if (!entry->enabled) style |= WS_DISABLED;
      // The style goes through LONG, so a style with the top bit set comes back sign-extended in
      // the LONG_PTR.
      return static_cast<LONG>(style);
    }
    case GWL_EXSTYLE: return static_cast<LONG>(entry->exStyle);
    case GWLP_ID: return entry->id;
    case GWLP_USERDATA: return entry->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(entry->proc);
    // An unknown index gives 0 with ERROR_INVALID_PARAMETER, which only the last error tells apart
    // from a stored 0.
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry) return 0;
  // The old value is read first through the getter, so for GWL_STYLE it includes the rebuilt
  // WS_VISIBLE and WS_DISABLED bits.
  LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  bool flagsChanged = false;
  {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    switch (index) {
      case GWL_STYLE:
        // Only the caption bits matter here, because they are the style input of TopLevelFlags.
        flagsChanged = ((entry->style ^ static_cast<DWORD>(value)) & WS_CAPTION) != 0;
        // A WS_VISIBLE bit in the new value is dropped, and WS_DISABLED does not change the
        // enabled flag; visibility and enabling change only through their own functions.
        entry->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
        break;
      case GWL_EXSTYLE:
        flagsChanged = ((entry->exStyle ^ static_cast<DWORD>(value)) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) != 0;
        entry->exStyle = static_cast<DWORD>(value);
        break;
      case GWLP_ID: entry->id = value; break;
      case GWLP_USERDATA: entry->userData = value; break;
      // The old procedure is returned, so callers can chain to it with CallWindowProcW.
      case GWLP_WNDPROC: entry->proc = reinterpret_cast<WNDPROC>(value); break;
      default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
  }
  QWindowWidget* widget = Widget(entry);
  // Only top-level widgets carry window flags; children are left as they are.
  if (flagsChanged && widget && widget->isWindow()) {
    // Changing window flags re-creates the native window, which hides it.
    bool visible = widget->isVisible();
    widget->setWindowFlags(TopLevelFlags(entry->style, entry->exStyle));
    if (visible) widget->show();
  }
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  // Styles are widened through DWORD so a value with the top bit set, such as WS_POPUP, is not
  // sign-extended; other indices pass the LONG through unchanged.
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value));
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  CWindowPtr entry = Entry(hwnd);
  if (!entry || !name) return FALSE;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  // A value already stored under the same name is replaced.
  entry->props[name] = data;
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  CWindowPtr entry = Registry().Find(hwnd);
  // A missing name and a stored nullptr both come back as nullptr.
  if (!entry || !name) return nullptr;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  auto it = entry->props.find(name);
  return it == entry->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry || !name) return nullptr;
  std::lock_guard<std::mutex> lock(Registry().Mutex());
  auto it = entry->props.find(name);
  if (it == entry->props.end()) return nullptr;
  // The stored value is returned as the property is erased, so a second removal gives nullptr.
  HANDLE data = it->second;
  entry->props.erase(it);
  return data;
}

// ---- focus and activation ----

HWND SetFocus(HWND hwnd) {
  // The earlier focus is returned even when the handle has no widget and the focus stays where it
  // is.
  HWND previous = GetFocus();
  if (QWindowWidget* widget = Widget(Entry(hwnd))) widget->setFocus(Qt::OtherFocusReason);
  return previous;
}

HWND GetFocus() {
  // Walking up from Qt's focus widget finds the nearest widget that has a handle, so focus inside
  // a plain Qt child reports its enclosing window.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (HWND hwnd = win32::HandleFromWidget(w)) return hwnd;
  return nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND previous = GetActiveWindow();
  if (QWindowWidget* widget = Widget(Entry(hwnd))) widget->activateWindow();
  return previous;
}

HWND GetActiveWindow() { return win32::HandleFromWidget(QApplication::activeWindow()); }

BOOL SetForegroundWindow(HWND hwnd) {
  QWindowWidget* widget = Widget(Registry().Find(hwnd));
  if (!widget) return IsWindow(hwnd);  // another process's window: it raises itself when asked
  widget->raise();
  widget->activateWindow();
  return TRUE;
}

// Only this process's active window can be reported.
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL BringWindowToTop(HWND hwnd) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  if (!widget) return FALSE;
  widget->raise();
  return TRUE;
}

void SwitchToThisWindow(HWND hwnd, BOOL) {
  QWindowWidget* widget = Widget(Entry(hwnd));
  if (!widget) return;
  // A minimized window is restored; any other is shown before it is raised and activated; the
  // second argument is not used.
  if (widget->isMinimized()) widget->showNormal();
  else widget->show();
  widget->raise();
  widget->activateWindow();
}

// ---- search across processes ----

HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName) {
  // The desktop as parent means a search among top-level windows.
  if (parent == kDesktop) parent = nullptr;
  struct Candidate {
    HWND hwnd;
    std::wstring className, title;
  };
  std::vector<Candidate> candidates;
  for (const CWindowPtr& entry : Registry().ChildrenOf(parent)) {
    if (entry->destroying) continue;
    // Class and title are copied under the mutex because SetWindowTextW writes the title under the
    // same lock.
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    candidates.push_back({entry->hwnd, entry->className, entry->title});
  }
  if (!parent) {
    // Only top-level searches include other processes' windows, and only those without a parent.
    for (auto& record : win32::ui::CWindowDirectory::Instance().OtherProcessesWindows())
      if (!record.parent) candidates.push_back({record.hwnd, record.className, record.title});
  }
  // Sorting by handle value makes `after` a point to resume from, across this process and others
  // alike.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.hwnd < b.hwnd; });
  for (const Candidate& c : candidates) {
    // Every handle up to and including `after` is skipped, so repeated calls walk the matches in
    // handle order.
    if (after && c.hwnd <= after) continue;
    if (!ClassMatches(className, c.className)) continue;
    // A null title matches any window; otherwise the title must be equal, case included.
    if (windowName && c.title != windowName) continue;
    return c.hwnd;
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (CWindowPtr entry = Registry().Find(hwnd)) {
    // This process's windows report its own id together with the creating thread's id.
    if (processId) *processId = static_cast<DWORD>(getpid());
    return static_cast<DWORD>(entry->tid);
  }
  win32::ui::CWindowRecord record;
  if (hwnd && win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record)) {
    if (processId) *processId = static_cast<DWORD>(record.pid);
    return static_cast<DWORD>(record.tid);
  }
  // An unknown handle leaves the process id untouched and returns 0.
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

// No window has a menu here.
HMENU GetMenu(HWND) { return nullptr; }

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  auto id = reinterpret_cast<uintptr_t>(name);
  switch (id) {
    // Only these system ids are accepted, and each returns the id itself as the handle for
    // SetCursor to map; 32512 is accepted but takes SetCursor's default arrow. Names given as
    // strings, and any other id, give nullptr.
    case 32512: case 32513: case 32514: case 32642: case 32643: case 32644: case 32645: case 32649:
      return reinterpret_cast<HCURSOR>(id);
    default:
      return nullptr;
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  // Each thread remembers the last cursor it set, so it can return the previous one.
  static thread_local HCURSOR t_current = nullptr;
  HCURSOR previous = t_current;
  t_current = cursor;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (reinterpret_cast<uintptr_t>(cursor)) {
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32642: shape = Qt::SizeFDiagCursor; break;
    case 32643: shape = Qt::SizeBDiagCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    default: break;
  }
  // The cursor goes to the thread queue's cursor window when one is set, otherwise to the widget
  // under the mouse; a null cursor hides the pointer with a blank shape.
  HWND target = win32::ui::CThreadQueue::Current()->m_cursorWindow;
  QWidget* widget = target ? win32::WidgetFromHandle(target) : QApplication::widgetAt(QCursor::pos());
  if (widget) widget->setCursor(cursor ? QCursor(shape) : QCursor(Qt::BlankCursor));
  return previous;
}

// The window argument is not used when the device context is made.
HDC GetDC(HWND) { return win32::MakeDeviceContext(nullptr); }

int ReleaseDC(HWND, HDC dc) {
  // Always returns 1, whatever happens to the context.
  win32::ReleaseDeviceContext(dc);
  return 1;
}

// ---- screens ----

BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT) {
  // Only the work area is answered, from the primary screen's available geometry; any other action
  // fails with ERROR_INVALID_PARAMETER.
  if (action == SPI_GETWORKAREA && value) {
    *static_cast<RECT*>(value) = ToRect(ScreenRect(true));
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

int GetSystemMetrics(int index) {
  QRect r = ScreenRect(false);
  if (index == SM_CXSCREEN) return r.width();
  if (index == SM_CYSCREEN) return r.height();
  // Only the primary screen's width and height are answered; every other index gives 0.
  return 0;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  QList<QScreen*> screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i)
    if (screens[i]->geometry().contains(point.x, point.y)) return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(i + 1));
  if (flags == MONITOR_DEFAULTTONULL || screens.isEmpty()) return nullptr;
  // A point on no screen gives the primary screen, unless MONITOR_DEFAULTTONULL was asked or there
  // are no screens.
  return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(screens.indexOf(QGuiApplication::primaryScreen()) + 1));
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  // The window's center picks the monitor; an invalid window or one without a widget leaves the
  // rectangle at zero, so its center is 0,0.
  return MonitorFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  QList<QScreen*> screens = QGuiApplication::screens();
  auto index = reinterpret_cast<uintptr_t>(monitor);
  // The handle is turned back into a screen index, and 0 or anything past the last screen fails.
  if (!info || index == 0 || index > static_cast<uintptr_t>(screens.size())) return FALSE;
  QScreen* screen = screens[static_cast<int>(index - 1)];
  info->rcMonitor = ToRect(screen->geometry());
  info->rcWork = ToRect(screen->availableGeometry());
  // Flag 1 marks the primary screen, as MONITORINFOF_PRIMARY does.
  info->dwFlags = screen == QGuiApplication::primaryScreen() ? 1 : 0;
  return TRUE;
}
