/*
 * Bridges one window handle to a Qt widget. Qt's paint, resize, move, close, key, mouse, focus,
 * show and window-state events become the window's messages. Most go straight to the procedure
 * through Send and CallProcedure. Keyboard and mouse input is handed to DeliverQueued as a MSG
 * instead. Send looks the handle up in the registry on every call and drops the message once
 * destruction has begun, so the widget holds only the handle. paintEvent sends WM_NCPAINT,
 * WM_ERASEBKGND and WM_PAINT in that order on one QPainter, and draws the default frame,
 * background or control when the matching default flag comes back set. OpenWindowContext and
 * CloseWindowContext lend that painter out for whole-window drawing during a paint.
 */
#include "platform/win32/ui/window_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>

#include <algorithm>
#include <cwctype>

#include "platform/win32/ui/key_state.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/ui/window_client.h"
#include "platform/win32/ui/window_placement.h"

namespace win32::ui {

namespace {

// Letters, digits and F1-F24 map by their offset from the start of the range, so Qt::Key_C gives
// 'A' + 2 = 'C'. The listed keys map one to one. Every other key gives 0, which KeyMessageOf
// reports as unknown.
WPARAM VirtualKey(const QKeyEvent* event) {
  int key = event->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

// MAKELPARAM puts x in the low word and y in the high word, each cut to 16 bits.
LPARAM PointParam(const QPoint& p) { return MAKELPARAM(p.x(), p.y()); }

// This builds the key-state wParam of a mouse message, with one bit each for the left button, the
// right button, Shift and Control. The middle button and Alt are not reported.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= 0x0001;
  if (buttons & Qt::RightButton) keys |= 0x0002;
  if (modifiers & Qt::ShiftModifier) keys |= 0x0004;
  if (modifiers & Qt::ControlModifier) keys |= 0x0008;
  return keys;
}

}  // namespace

QColor BrushColor(HBRUSH brush, const QColor& fallback) {
  // Class brushes given as a system colour number plus one.
  auto index = reinterpret_cast<uintptr_t>(brush);
  // Index 0, which means no brush, and anything above 31 take the fallback. For example, a brush
  // of COLOR_BTNFACE + 1 is 16, and 16 - 1 = 15 gives (240,240,240).
  if (index == 0 || index > 31) return fallback;
  switch (index - 1) {
    case 5: return QColor(255, 255, 255);   // COLOR_WINDOW
    case 12: return QColor(171, 171, 171);  // COLOR_APPWORKSPACE
    case 15: return QColor(240, 240, 240);  // COLOR_BTNFACE
    default: return fallback;
  }
}

QWindowWidget::QWindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_hwnd(hwnd) {
  // Qt does not clear the widget before painting, so the background is left to WM_ERASEBKGND or
  // the default fill in paintEvent.
  setAttribute(Qt::WA_NoSystemBackground);
  // StrongFocus lets both clicks and Tab focus the widget, so it receives key events and
  // WM_SETFOCUS.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // WM_MOUSEMOVE and WM_SETCURSOR come without a pressed button too
}

QWindowWidget::~QWindowWidget() = default;

// The procedure is called synchronously and its result returned. If the handle is gone or
// destruction has begun, nothing is called and 0 is returned.
LRESULT QWindowWidget::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowPtr entry = CWindowRegistry::Instance().Find(m_hwnd);
  if (!entry || entry->destroying) return 0;
  return CallProcedure(entry, msg, wParam, lParam);
}

// The client area's origin within the widget is subtracted. With the client at (4,26), a widget
// point of (12,30) becomes (8,4). Without an entry, the widget point goes out unchanged.
LPARAM QWindowWidget::ClientPoint(const QPoint& widgetPoint) const {
  CWindowPtr entry = CWindowRegistry::Instance().Find(m_hwnd);
  return PointParam(entry ? widgetPoint - ClientOrigin(entry) : widgetPoint);
}

// Unlike Send, input goes to DeliverQueued as a full MSG carrying the handle, not directly to the
// procedure.
void QWindowWidget::Input(UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = m_hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  DeliverQueued(m);
}

bool QWindowWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      // WM_NCACTIVATE goes before WM_ACTIVATE, both on activation and on deactivation.
      Send(WM_NCACTIVATE, TRUE, 0);
      Send(WM_ACTIVATE, WA_ACTIVE, 0);
      break;
    case QEvent::WindowDeactivate:
      Send(WM_NCACTIVATE, FALSE, 0);
      Send(WM_ACTIVATE, WA_INACTIVE, 0);
      break;
    case QEvent::WindowStateChange: NoteStateChange(); break;
    default: break;
  }
  // The event still reaches QWidget::event, so Qt's own handling and the per-event handlers below
  // run.
  return QWidget::event(event);
}

// A minimised window that the window manager restores (or minimises) tells the layer.
void QWindowWidget::NoteStateChange() {
  // Only a top-level widget can be minimised, so child widgets are ignored here.
  CWindowPtr entry = CWindowRegistry::Instance().Find(m_hwnd);
  if (!entry || entry->destroying || !isWindow()) return;
  bool minimized = isMinimized();
  if (minimized == ((entry->style & WS_MINIMIZE) != 0)) return;  // the layer's own change
  if (minimized) {
    // Whether the window was maximised is remembered so that a later restore brings WS_MAXIMIZE
    // back. While minimised, WS_MAXIMIZE is dropped.
    entry->restoreMaximized = (entry->style & WS_MAXIMIZE) != 0;
    entry->style = (entry->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    // A minimised WM_SIZE carries a zero size.
    Send(WM_SIZE, SIZE_MINIMIZED, 0);
    return;
  }
  entry->style &= ~WS_MINIMIZE;
  if (entry->restoreMaximized) entry->style |= WS_MAXIMIZE;
  QSize client = ClientRect(entry).size();
  // SizeKind runs after the style bits are restored, so a window minimised from maximised reports
  // its maximised kind again.
  Send(WM_SIZE, SizeKind(entry), PointParam(QPoint(client.width(), client.height())));
}

void QWindowWidget::paintEvent(QPaintEvent*) {
  CWindowPtr entry = CWindowRegistry::Instance().Find(m_hwnd);
  if (!entry || entry->destroying) return;
  QPainter painter(this);
  // m_painter is set for the whole paint so OpenWindowContext can borrow it. It is cleared at the
  // end, after which window contexts only measure.
  m_painter = &painter;
  QRect client = ClientRect(entry);
  // Only a window whose client area differs from the widget rectangle, meaning it has a frame,
  // gets WM_NCPAINT. A frameless window skips it.
  if (client != rect()) {
    // The frame first, on the whole window, as Windows paints the non-client area.
    entry->defaultNcPaint = false;
    Send(WM_NCPAINT, 1, 0);
    if (entry->defaultNcPaint) PaintDefaultFrame(painter, client);
  }
  // The rest draws in client coordinates and stays inside the client area.
  QRect area(QPoint(0, 0), client.size());
  // After the translate, the rectangle from (0,0) of the client size covers exactly the client
  // area, so the clip fits it.
  painter.translate(client.topLeft());
  painter.setClipRect(area);
  HDC dc = MakeDeviceContext(&painter);
  // The device context gets the same clip as the painter.
  SetDeviceContextClip(dc, QRegion(area));
  m_paintDC = dc;
  // skipNextErase suppresses exactly one WM_ERASEBKGND. It is reset here so later paints erase
  // again.
  const bool erase = !entry->skipNextErase;
  entry->skipNextErase = false;
  // painting is true only across WM_ERASEBKGND and WM_PAINT, and it is false again before any
  // default painting.
  entry->painting = true;
  if (erase) {
    entry->defaultErase = false;
    Send(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (entry->defaultErase) {
      CWindowClass windowClass;
      // The registered class's background brush picks the fill. An unregistered class passes
      // nullptr, which BrushColor turns into the palette's window colour.
      HBRUSH brush =
          CWindowRegistry::Instance().FindClass(entry->className, windowClass) ? windowClass.background : nullptr;
      painter.fillRect(area, BrushColor(brush, palette().color(QPalette::Window)));
    }
  }
  entry->defaultPaint = false;
  Send(WM_PAINT, 0, 0);
  entry->painting = false;
  if (entry->defaultPaint) PaintDefault(painter, entry, area);
  m_paintDC = nullptr;
  ReleaseDeviceContext(dc);
  // Window contexts still open are detached before the local QPainter is destroyed when paintEvent
  // returns.
  for (HDC open : m_windowContexts) SetDeviceContextPainter(open, nullptr);  // kept past the paint: draws nowhere
  m_windowContexts.clear();
  m_painter = nullptr;
}

void QWindowWidget::PaintDefaultFrame(QPainter& painter, const QRect& client) {
  // The frame is the widget rectangle minus the client rectangle, and it is filled one rectangle
  // at a time.
  QRegion frame = QRegion(rect()).subtracted(QRegion(client));
  for (const QRect& part : frame) painter.fillRect(part, QColor(180, 180, 180));  // COLOR_ACTIVEBORDER
}

HDC QWindowWidget::OpenWindowContext() {
  // Outside a paint there is no painter, so the context gets none.
  if (!m_painter) return MakeDeviceContext(nullptr);
  // This save() pairs with the restore() in CloseWindowContext. Resetting the transform and
  // disabling clipping put the origin at the window's corner and make the whole window drawable.
  m_painter->save();
  m_painter->resetTransform();
  m_painter->setClipping(false);
  HDC dc = MakeDeviceContext(m_painter);
  m_windowContexts.push_back(dc);
  return dc;
}

bool QWindowWidget::CloseWindowContext(HDC dc) {
  // A context not opened here, or one already closed, returns false and leaves the painter
  // untouched.
  auto it = std::find(m_windowContexts.begin(), m_windowContexts.end(), dc);
  if (it == m_windowContexts.end()) return false;
  m_windowContexts.erase(it);
  // Once the paint has ended, m_painter is null and there is nothing to restore.
  if (m_painter) m_painter->restore();
  return true;
}

void QWindowWidget::PaintDefault(QPainter& painter, const CWindowPtr& entry, const QRect& area) {
  // Only the lowercased class names "button" and "static" get default drawing. Every other class
  // draws nothing here.
  std::wstring cls = entry->className;
  for (wchar_t& c : cls) c = static_cast<wchar_t>(towlower(c));
  QString text = QString::fromStdWString(entry->title);
  if (cls == L"button") {
    // An owner-drawn button draws nothing itself. Its parent gets WM_DRAWITEM with the paint's
    // context and a rectangle at (0,0) of the client size. Without a parent, nothing is drawn.
    if ((entry->style & BS_TYPEMASK) == BS_OWNERDRAW) {
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_BUTTON;
      item.CtlID = static_cast<UINT>(entry->id);
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState =
          (entry->pressed ? ODS_SELECTED : 0) | (entry->enabled ? 0 : ODS_DISABLED) | (hasFocus() ? ODS_FOCUS : 0);
      item.hwndItem = m_hwnd;
      item.hDC = m_paintDC;
      item.rcItem = RECT{0, 0, area.width(), area.height()};
      if (entry->parent)
        SendMessageW(entry->parent, WM_DRAWITEM, static_cast<WPARAM>(entry->id), reinterpret_cast<LPARAM>(&item));
      return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    // Mnemonic ampersands are removed while "&&" stays a literal '&'. For example, "Save && &Exit"
    // becomes "Save \x01 &Exit", then "Save \x01 Exit", then "Save & Exit".
    option.text = text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove('&').replace('\x01', '&');
    option.state |= entry->pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
  } else if (cls == L"static") {
    int align = Qt::AlignLeft;
    // Only the centred and right alignments are honoured. Any other value in those style bits
    // draws left-aligned.
    if ((entry->style & 0x1F) == SS_CENTER) align = Qt::AlignHCenter;
    if ((entry->style & 0x1F) == SS_RIGHT) align = Qt::AlignRight;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    // The text wraps and sits at the top of the client area.
    painter.drawText(area, align | Qt::AlignTop | Qt::TextWordWrap, text);
  }
}

void QWindowWidget::resizeEvent(QResizeEvent*) {
  CWindowPtr entry = CWindowRegistry::Instance().Find(m_hwnd);
  if (!entry || entry->destroying) return;
  // The client area is recomputed first, so both ClientRect and the WM_SIZE size reflect the new
  // geometry.
  CalculateClientArea(entry, true);
  // A resize cancels any pending skip, so the next paint erases.
  entry->skipNextErase = false;
  QSize client = ClientRect(entry).size();
  Send(WM_SIZE, SizeKind(entry), PointParam(QPoint(client.width(), client.height())));
}

// WM_MOVE tells where the client area's corner went: on the screen, or in the parent's
// client area for a child.
void QWindowWidget::moveEvent(QMoveEvent*) {
  CWindowPtr entry = CWindowRegistry::Instance().Find(m_hwnd);
  if (!entry || entry->destroying) return;
  QPoint p =
      isWindow() ? geometry().topLeft() + ClientOrigin(entry) : pos() + ClientOrigin(entry) - ParentClientOrigin(entry);
  Send(WM_MOVE, 0, PointParam(p));
}

void QWindowWidget::closeEvent(QCloseEvent* event) {
  // The window decides: DefWindowProcW destroys it, a dialog cancels, a handler may refuse.
  event->ignore();
  // Because Qt's close was refused, the widget stays until WM_CLOSE's handling destroys the
  // window.
  Send(WM_CLOSE, 0, 0);
}

// A key reaches the window as Windows queues it, the characters it types after it.
void QWindowWidget::keyPressEvent(QKeyEvent* event) {
  MSG key{};
  // For a key with no virtual key, NoteKey still runs with wParam 0, but no key message is sent.
  const bool known = KeyMessageOf(event, m_hwnd, key);
  NoteInputState(event->modifiers(), QApplication::mouseButtons());
  NoteKey(key.wParam, true);
  if (known) Input(key.message, key.wParam, key.lParam);
  // The characters the key types follow its key message as WM_CHAR, each with the key's lParam.
  // Control characters below 0x20 other than Enter, Backspace, Tab and Escape are dropped.
  for (QChar c : event->text())
    if (c.unicode() >= 0x20 || c == '\r' || c == '\b' || c == '\t' || c == '\x1b')
      Input(WM_CHAR, c.unicode(), key.lParam);
  // Accepting stops Qt from propagating the key to the parent widget.
  event->accept();
}

void QWindowWidget::keyReleaseEvent(QKeyEvent* event) {
  MSG key{};
  const bool known = KeyMessageOf(event, m_hwnd, key);
  NoteInputState(event->modifiers(), QApplication::mouseButtons());
  NoteKey(key.wParam, false);
  if (known) Input(key.message, key.wParam, key.lParam);
  event->accept();
}

void QWindowWidget::mousePressEvent(QMouseEvent* event) {
  // Only a left press on a top-level window asks WM_NCHITTEST, and it passes the global position.
  if (isWindow() && event->button() == Qt::LeftButton) {
    QPoint global = event->globalPos();
    if (Send(WM_NCHITTEST, 0, PointParam(global)) == HTCAPTION) {
      // A press on a "caption" drags the window, as Windows does for HTCAPTION.
      if (windowHandle()) windowHandle()->startSystemMove();
      event->accept();
      return;
    }
  }
  // Any button other than the right one, including the middle one, is reported as a left press.
  UINT msg = event->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  NoteInputState(event->modifiers(), event->buttons());
  Input(msg, MouseKeys(event->buttons(), event->modifiers()), ClientPoint(event->pos()));
  event->accept();
}

void QWindowWidget::mouseReleaseEvent(QMouseEvent* event) {
  UINT msg = event->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
  // On release, buttons() no longer includes the released button, so the key flags show only the
  // buttons still held.
  NoteInputState(event->modifiers(), event->buttons());
  Input(msg, MouseKeys(event->buttons(), event->modifiers()), ClientPoint(event->pos()));
  event->accept();
}

void QWindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  NoteInputState(event->modifiers(), event->buttons());
  // Every double click is reported as WM_LBUTTONDBLCLK, whichever button made it.
  Input(WM_LBUTTONDBLCLK, MouseKeys(event->buttons(), event->modifiers()), ClientPoint(event->pos()));
  event->accept();
}

void QWindowWidget::mouseMoveEvent(QMouseEvent* event) {
  // As Windows does before each mouse move: the window may set its cursor.
  CThreadQueue* queue = CThreadQueue::Current();
  // m_cursorWindow names this window only while WM_SETCURSOR runs, then goes back to its earlier
  // value, so nested calls restore it correctly.
  HWND previous = queue->m_cursorWindow;
  queue->m_cursorWindow = m_hwnd;
  // A zero result means no cursor was set, so the widget's cursor is dropped and the inherited one
  // shows.
  if (!Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE))) unsetCursor();
  queue->m_cursorWindow = previous;
  NoteInputState(event->modifiers(), event->buttons());
  Input(WM_MOUSEMOVE, MouseKeys(event->buttons(), event->modifiers()), ClientPoint(event->pos()));
}

void QWindowWidget::focusInEvent(QFocusEvent*) { Send(WM_SETFOCUS, 0, 0); }
void QWindowWidget::focusOutEvent(QFocusEvent*) { Send(WM_KILLFOCUS, 0, 0); }

void QWindowWidget::showEvent(QShowEvent*) {
  // Showing cancels a pending skip, so the first paint after a show erases.
  if (CWindowPtr entry = CWindowRegistry::Instance().Find(m_hwnd)) entry->skipNextErase = false;
  KeepAboveOwner();
  WatchScreen();
  Send(WM_SHOWWINDOW, TRUE, 0);
}

void QWindowWidget::hideEvent(QHideEvent*) { Send(WM_SHOWWINDOW, FALSE, 0); }

void QWindowWidget::KeepAboveOwner() {
  CWindowPtr entry = CWindowRegistry::Instance().Find(m_hwnd);
  // Only an owned, top-level widget with a native window is linked. An owner without a widget or
  // native window leaves it unlinked.
  if (!entry || !entry->owner || !isWindow() || !windowHandle()) return;
  CWindowPtr owner = CWindowRegistry::Instance().Find(entry->owner);
  QWidget* ownerWidget = owner ? owner->widget.data() : nullptr;
  if (ownerWidget && ownerWidget->windowHandle()) windowHandle()->setTransientParent(ownerWidget->windowHandle());
}

void QWindowWidget::WatchScreen() {
  // The connection is made once per widget. A widget without a native window yet is tried again on
  // its next show.
  if (m_watchingScreen || !isWindow() || !windowHandle()) return;
  m_watchingScreen = true;
  auto announce = [this] {
    QScreen* screen = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen) return;
    // Both halves of wParam carry the rounded logical DPI. The suggested rectangle is the current
    // geometry with exclusive right and bottom edges, so 800 x 600 at (0,0) gives {0,0,800,600}.
    int dpi = qRound(screen->logicalDotsPerInchX());
    QRect g = geometry();
    RECT suggested{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    Send(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  };
  connect(windowHandle(), &QWindow::screenChanged, this, [this, announce](QScreen* screen) {
    // Each new screen has its DPI signal connected to announce. A screen change always announces,
    // even when the DPI is the same.
    if (screen) connect(screen, &QScreen::logicalDotsPerInchChanged, this, announce, Qt::UniqueConnection);
    announce();
  });
  // The screen the window starts on is watched at once, but no announcement is made for it.
  if (QScreen* screen = windowHandle()->screen()) connect(screen, &QScreen::logicalDotsPerInchChanged, this, announce);
}

// Alt combinations and F10 are system keys (WM_SYSKEYDOWN), as F10 opens the menu bar.
bool KeyMessageOf(const QKeyEvent* event, HWND hwnd, MSG& msg) {
  const bool down = event->type() == QEvent::KeyPress;
  const WPARAM vk = VirtualKey(event);
  const bool alt = event->modifiers() & Qt::AltModifier;
  // A key is a system key when Alt is held, or when it is Alt or F10 itself.
  const bool system = alt || vk == VK_MENU || vk == VK_F10;
  msg = MSG{};
  msg.hwnd = hwnd;
  msg.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  msg.wParam = vk;
  // The repeat count is 1. Bit 29 is set with Alt. On a press, bit 30 is set only for an
  // auto-repeat; on a release, bits 30 and 31 are always set. For example, releasing Alt+F gives 1
  // | 1<<29 | 1<<30 | 1<<31.
  msg.lParam = 1 | (alt ? (1L << 29) : 0) | (down ? (event->isAutoRepeat() ? (1L << 30) : 0) : (1L << 30) | (1L << 31));
  // The message is filled in even when vk is 0. The false result tells callers not to deliver it.
  return vk != 0;
}

}  // namespace win32::ui
