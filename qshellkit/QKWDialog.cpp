/*
 * Implements QKWDialog: parameter hooks that accept anything and return nothing until a subclass
 * overrides them, a stylesheet taken from a palette instance, a modal run with the workspace
 * disabled, centring when shown, and edge resizing. Resizing works as a cycle:
 * setResizeEnable(true) installs the dialog as an application-wide event filter, and eventFilter
 * sends each mouse move to hover or drag. hover sets the sizing cursor and press records the press
 * geometry and the grabbed edges. drag rebuilds the geometry from that snapshot, and release
 * clears the state. Nothing is dragged until a press sets m_pressed.
 */
#include "qshellkit/QKWDialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include <cstdlib>

#include "FrameKit.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

// The edge zones of a rectangle at a global point; the right and bottom zones reach 4 pixels
// inside and 8 outside, the left and top ones 8 either way.
struct CEdges {
  bool left, top, right, bottom;
};

// Example: for r = (100,100, 200x150) and p = (296,250), the right zone is 296..307 and the bottom
// zone is 246..258, so right and bottom are true; left and top are false because p is more than 8
// pixels from x = 100 and y = 100.
CEdges EdgesAt(const QRect& r, const QPoint& p) {
  const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
  return CEdges{std::abs(p.x() - x) <= 8, std::abs(p.y() - y) <= 8, x + w - 4 <= p.x() && p.x() < x + w + 8,
                y + h - 4 <= p.y() && p.y() <= y + h + 8};
}

}  // namespace

QKWDialog::QKWDialog(QWidget* parent) : QDialog(parent) {}

QKWDialog::~QKWDialog() = default;

// These defaults accept any parameter, return an empty QVariant, name no stylesheet and ask for no
// restyling.
bool QKWDialog::setParam(const QVariant&) { return true; }
bool QKWDialog::setDlgParam(const void*) { return true; }
QVariant QKWDialog::dlgReturnParam() { return QVariant(); }
QString QKWDialog::qssFile() { return QString(); }
bool QKWDialog::needChangeSkin() { return false; }

void QKWDialog::setResizeEnable(bool enable) {
  m_resizeEnable = enable;
  // Disabling only clears the flag; the filter stays installed, and eventFilter then passes every
  // event straight through.
  if (enable) QCoreApplication::instance()->installEventFilter(this);
}

void QKWDialog::setKWPalette(KWAPP_PALETTE palette) {
  m_palette = palette;
  // needChangeSkin is false by default, so the palette is only stored unless a subclass asks for a
  // restyle.
  if (needChangeSkin()) setQss();
}

void QKWDialog::setQss() {
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(m_palette);
  // With no instance for m_palette, the current stylesheet stays.
  if (!palette) return;
  const QString sheet = palette->getStyleSheet(qssFile());
  if (!sheet.isEmpty()) setStyleSheet(sheet);
}

int QKWDialog::exec() {
  // The helper gives the workspace back when it goes, also when the run ends by an exception.
  DialogDoModalHelper helper(win32::WindowHandleOf(this));
  helper.disableWorkspaceWnd();
  const int result = QDialog::exec();
  helper.enableWorkspaceWnd();
  return result;
}

void QKWDialog::doSystemMove(const QPoint& point) { move(point); }

void QKWDialog::raiseActivateShow() {
  raise();
  activateWindow();
  show();
}

void QKWDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QWidget* parent = parentWidget();
  QWidget* topLevel = parent ? parent->window() : nullptr;
  // A value of 0 or a dialog without a parent leaves the position chosen by Qt.
  if (showPosition == 0 || !topLevel) return;
  QRect target;
  if (showPosition == 1) {
    target = topLevel->geometry();
  } else if (showPosition == 2) {
    QScreen* screen = topLevel->screen();
    if (!screen) return;
    target = screen->availableGeometry();
  } else {
    return;
  }
  QRect placed = geometry();
  // Example: a 400x300 dialog over a parent at (0,0, 1000x800) centres on (499,399), so its
  // top-left becomes (300,250).
  placed.moveCenter(target.center());
  move(placed.topLeft());
}

// Sees the events of every object of the application and passes each on unchanged.
bool QKWDialog::eventFilter(QObject* watched, QEvent* event) {
  // Moves and releases from any widget count, so a drag continues when the pointer leaves the
  // dialog; only a press on the dialog itself can start one.
  if (m_resizeEnable && !isMaximized()) {
    switch (event->type()) {
      case QEvent::MouseMove: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        if (m_pressed) drag(global);
        else hover(global);
        break;
      }
      case QEvent::MouseButtonPress:
        if (watched == this) press(mapToGlobal(static_cast<QMouseEvent*>(event)->pos()));
        break;
      case QEvent::MouseButtonRelease:
        if (m_pressed) release();
        break;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void QKWDialog::hover(const QPoint& global) {
  const CEdges at = EdgesAt(geometry(), global);
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (at.left && at.top) shape = Qt::SizeFDiagCursor;
  else if (at.right && at.top) shape = Qt::SizeBDiagCursor;
  else if (at.left && at.bottom) shape = Qt::SizeBDiagCursor;
  else if (at.right && at.bottom) shape = Qt::SizeFDiagCursor;
  else if (at.top) shape = Qt::SizeVerCursor;
  else if (at.left || at.right) shape = Qt::SizeHorCursor;
  else if (at.bottom) shape = Qt::SizeVerCursor;
  else m_resizeTop = m_resizeLeft = m_resizeRight = m_resizeBottom = false;
  setCursor(shape);
}

void QKWDialog::press(const QPoint& global) {
  m_pressed = true;
  m_pressGeometry = geometry();
  const CEdges at = EdgesAt(m_pressGeometry, global);
  if (at.left && at.top) {
    m_resizeTop = m_resizeLeft = true;
    setCursor(Qt::SizeFDiagCursor);
  } else if (at.right && at.top) {
    m_resizeTop = m_resizeRight = true;
    setCursor(Qt::SizeBDiagCursor);
  } else if (at.left && at.bottom) {
    m_resizeLeft = m_resizeBottom = true;
    setCursor(Qt::SizeBDiagCursor);
  } else if (at.right && at.bottom) {
    // hover has already set the diagonal cursor for this corner.
    m_resizeRight = m_resizeBottom = true;  // the cursor stays as it was
  } else if (at.top) {
    m_resizeTop = true;
    setCursor(Qt::SizeVerCursor);
  } else if (at.left) {
    m_resizeLeft = true;
    setCursor(Qt::SizeHorCursor);
  } else if (at.right) {
    m_resizeRight = true;
    setCursor(Qt::SizeHorCursor);
  } else if (at.bottom) {
    m_resizeBottom = true;
    setCursor(Qt::SizeVerCursor);
  }
}

// Every geometry of a drag comes from the geometry at the press (P), held within the
// dialog's minimum and maximum size; P.right and P.bottom are its last column and row.
void QKWDialog::drag(const QPoint& global) {
  const QRect p = m_pressGeometry;
  const int gx = global.x(), gy = global.y();
  const int right = p.x() + p.width() - 1, bottom = p.y() + p.height() - 1;
  const int minW = minimumWidth(), minH = minimumHeight(), maxW = maximumWidth(), maxH = maximumHeight();

  // Example: with a press geometry of (100,100, 200x150) and a minimum width of 50, right is 299;
  // dragging the left edge to x = 280 gives 19 < 50, so left becomes 249 and keeps the width at
  // 50.
  int left = gx;
  if (gx < p.x() && right - gx > maxW) left = right - maxW;
  if (gx > p.x() && right - gx < minW) left = right - minW;
  int top = gy;
  if (bottom - gy >= maxH) top = bottom - maxH;
  else if (bottom - gy <= minH) top = bottom - minH;
  // This is the width from the press's left edge to the pointer; the right-edge cases use it.
  int width = gx - p.x();
  if (width >= maxW) width = maxW;
  else if (width <= minW) width = minW;
  int height = gy - p.y();
  if (height >= maxH) height = maxH;
  else if (height <= minH) height = minH;

  if (m_resizeTop && m_resizeRight) {
    // When nothing would change, setGeometry is not called.
    if (top == p.y() && width == p.width()) return;
    setGeometry(QRect(QPoint(p.x(), top), QPoint(p.x() + width - 1, bottom)));
  } else if (m_resizeTop && m_resizeLeft) {
    if (top == p.y() && left == p.x()) return;
    setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)));
  } else if (m_resizeBottom && m_resizeLeft) {
    if (height == p.height() && left == p.x()) return;
    setGeometry(QRect(QPoint(left, p.y()), QPoint(right, p.y() + height - 1)));
  } else if (m_resizeRight && m_resizeBottom) {
    if (width == p.width() && height == p.height()) return;
    setGeometry(QRect(p.x(), p.y(), width, height));
  } else if (m_resizeTop) {
    // The top edge alone never goes to the screen's top row or above it.
    if (top <= 0 || top == p.y()) return;
    setGeometry(QRect(QPoint(p.x(), top), QPoint(right, bottom)));
  } else if (m_resizeLeft) {
    if (left == p.x()) return;
    setGeometry(QRect(QPoint(left, p.y()), QPoint(right, bottom)));
  } else if (m_resizeRight) {
    // A drag of the right edge alone takes the raw distance from the left edge, without the
    // min/max clamping, and ignores any distance that is not positive.
    const int w = gx - p.x();
    if (w <= 0) return;
    setGeometry(QRect(p.x(), p.y(), w, p.height()));
  } else if (m_resizeBottom) {
    const int h = gy - p.y();
    if (h <= 0) return;
    setGeometry(QRect(p.x(), p.y(), p.width(), h));
  }
}

void QKWDialog::release() {
  m_pressed = false;
  // The arrow is restored only if a drag actually grabbed an edge.
  if (m_resizeTop || m_resizeLeft || m_resizeRight || m_resizeBottom) setCursor(Qt::ArrowCursor);
  m_resizeTop = m_resizeLeft = m_resizeRight = m_resizeBottom = false;
}
