// Handles for Qt top-level windows the layer did not make. A Qt dialog or a hosted Qt widget
// is a native window on Windows, so MFC-side code finds it, posts to it, keeps properties on
// it and disables the windows around it by handle. Here such a window gets a handle of the
// layer on the first request, and keeps it until the widget is destroyed.
//
// What the handle does: IsWindow, IsWindowVisible, the rectangles, properties, FindWindowW
// (by Qt's class name and the window title) and posted or sent messages, which reach the
// widget's nativeEvent as "windows_generic_MSG" with a MSG. What it only records: the parent
// (SetParent) and the style (SetWindowLongW), because making the Qt window a Qt child of a
// layer window would disable it together with that window; and the enabled flag
// (EnableWindow), which a Qt window's own modality decides.
#include "platform/win32/ui/window_qt.h"

#include <QApplication>
#include <QEvent>
#include <QInputEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "platform/win32/errors.h"
#include "platform/win32/ui/key_state.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_directory.h"
#include "platform/win32/ui/window_widget.h"

namespace win32::ui {

namespace {

// The widget keeps its handle here, so a second request finds it.
const char kHandleProperty[] = "_win32_window_handle";

// QWidget::nativeEvent is protected; the layer plays the part of Qt's Windows platform,
// which delivers native messages to it.
struct CNativeEventAccess : QWidget {
  using QWidget::nativeEvent;
};

LRESULT CALLBACK QtWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindowPtr entry = Registry().Find(hwnd);
  QWidget* widget = entry ? entry->qtWindow.data() : nullptr;
  if (!widget) return 0;
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  long result = 0;
  bool (QWidget::*nativeEvent)(const QByteArray&, void*, long*) = &CNativeEventAccess::nativeEvent;
  return (widget->*nativeEvent)(QByteArrayLiteral("windows_generic_MSG"), &msg, &result) ? result : 0;
}

void Forget(HWND hwnd) {
  CWindowPtr entry = Registry().Find(hwnd);
  if (!entry) return;
  {
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    entry->destroying = true;
  }
  if (entry->queue && entry->tid == CurrentThreadId()) entry->queue->KillTimersOf(hwnd);
  Registry().Remove(hwnd);
  Registry().Publish();
}

// Follows the titles of the Qt windows that have handles, for FindWindowW and GetWindowTextW.
class CQtWindowWatch : public QObject {
 public:
  static CQtWindowWatch* Instance() {
    static CQtWindowWatch* s_watch = new CQtWindowWatch();  // outlives every widget it watches
    return s_watch;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowTitleChange) {
      auto* widget = static_cast<QWidget*>(watched);
      HWND hwnd = IntToHandle(widget->property(kHandleProperty).toLongLong());
      if (CWindowPtr entry = Registry().Find(hwnd)) {
        {
          std::lock_guard<std::mutex> lock(Registry().Mutex());
          entry->title = widget->windowTitle().toStdWString();
        }
        PublishIfTopLevel(entry);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// On Windows a key pressed in a Qt window comes as WM_KEYDOWN through the thread's queue:
// Qt's native filters (QMfcApp's among them) and the host's loop (MFC's pre-translation) see it
// before Qt turns it into a key event, and either may consume it. The key of a Qt window that
// the layer did not make takes the same way here, once, at the widget that has the focus (the
// event then travels on to its parents). The layer's own windows queue their keys themselves.
bool OfferedAsQueuedKey(QObject* watched, QKeyEvent* key) {
  if (!key->spontaneous() || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  QWidget* window = widget->window();
  if (HandleFromWidget(window)) return false;
  QWidget* focus = window->focusWidget();
  if (widget != (focus ? focus : window)) return false;
  HWND hwnd = WindowHandleOf(window);
  MSG msg{};
  return hwnd && KeyMessageOf(key, hwnd, msg) && OfferQueued(msg);
}

// Notes the key and button state of every input event of the GUI thread, and gives the keys of
// Qt's own windows the way Windows gives them.
class CInputWatch : public QObject {
 public:
  explicit CInputWatch(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        NoteInputState(mouse->modifiers(), mouse->buttons());
        break;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A modifier key's own event carries the state before it.
        Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool down = event->type() == QEvent::KeyPress;
        Qt::KeyboardModifier own = key->key() == Qt::Key_Shift     ? Qt::ShiftModifier
                                   : key->key() == Qt::Key_Control ? Qt::ControlModifier
                                   : key->key() == Qt::Key_Alt     ? Qt::AltModifier
                                                                   : Qt::NoModifier;
        if (own != Qt::NoModifier) modifiers = down ? (modifiers | own) : (modifiers & ~own);
        NoteInputState(modifiers, QApplication::mouseButtons());
        if (OfferedAsQueuedKey(watched, key)) return true;
        break;
      }
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

QWidget* QtWindow(const CWindowPtr& entry) { return entry ? entry->qtWindow.data() : nullptr; }

void FocusQtWindow(const CWindowPtr& entry, HWND previous) {
  QWidget* widget = QtWindow(entry);
  if (!widget) return;
  widget->activateWindow();
  SendMessageW(entry->hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
}

void EnsureInputWatch() {
  // Once per Qt application, on its thread: the filter sees the events of that thread.
  static QPointer<QCoreApplication> s_watched;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || s_watched == app || QThread::currentThread() != app->thread()) return;
  s_watched = app;
  app->installEventFilter(new CInputWatch(app));
}

}  // namespace win32::ui

namespace win32 {

HWND WindowHandleOf(QWidget* widget) {
  using namespace win32::ui;
  if (!widget) return nullptr;
  if (HWND own = HandleFromWidget(widget)) return own;
  if (!widget->isWindow() || QThread::currentThread() != widget->thread()) return nullptr;
  QVariant known = widget->property(kHandleProperty);
  if (known.isValid()) {
    HWND hwnd = IntToHandle(known.toLongLong());
    CWindowPtr entry = Registry().Find(hwnd);
    if (entry && !entry->destroying && entry->qtWindow == widget) return hwnd;
  }
  EnsureDirectoryPresence();
  EnsureInputWatch();

  auto entry = std::make_shared<CWindowEntry>();
  entry->hwnd = CWindowDirectory::Instance().AllocateHandle();
  entry->className = kQtWindowClass;
  entry->title = widget->windowTitle().toStdWString();
  entry->style = (widget->windowFlags() & Qt::FramelessWindowHint) ? WS_POPUP : WS_POPUP | WS_CAPTION | WS_SYSMENU;
  entry->enabled = widget->isEnabled();
  entry->proc = &QtWindowProc;
  entry->queue = CThreadQueue::Current();
  entry->tid = CurrentThreadId();
  entry->qtWindow = widget;
  Registry().Add(entry);

  HWND hwnd = entry->hwnd;
  widget->setProperty(kHandleProperty, QVariant::fromValue<qlonglong>(HandleToInt(hwnd)));
  widget->installEventFilter(CQtWindowWatch::Instance());
  QObject::connect(widget, &QObject::destroyed, CQtWindowWatch::Instance(), [hwnd] { Forget(hwnd); });
  Registry().Publish();
  return hwnd;
}

}  // namespace win32
