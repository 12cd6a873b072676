/*
 * Drives the shell's main frame as a pointer would and reports what it shows. Windows are found as
 * handles: the frame through the MFC application object, its bars with FindWindowExW, and buttons
 * with GetDlgItem. The mouse helpers turn a handle into its QWidget through
 * win32::WidgetFromHandle and deliver Qt mouse events to it synchronously. State reads the frame
 * through both Win32 calls and the Qt widget tree into one JSON object, and PumpUntil lets the
 * shell's events run while a caller waits on a condition.
 */
#include "testbed/shellhand/ShellHand.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "EnvKit.h"
#include "platform/mfc.h"
#include "platform/win32/ui/qt_bridge.h"

namespace shellhand {
namespace {

// The changed button is always the left one; `held` is the set of buttons down after the event, so
// a release passes NoButton. sendEvent delivers the event before it returns.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// The point (-1, -1) stands for the centre and is rewritten in place, so the caller's events go to
// the resolved point. For a 100x30 widget that point is (49, 14). A null handle gives a null
// widget, and the callers then return false.
QWidget* WidgetAt(HWND window, QPoint& at) {
  QWidget* widget = window ? win32::WidgetFromHandle(window) : nullptr;
  if (widget && at == QPoint(-1, -1)) at = widget->rect().center();
  return widget;
}

QString Text(HWND window) {
  // Titles longer than the buffer are cut short. If the call fails, the zeroed buffer yields an
  // empty string.
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return QString::fromWCharArray(text);
}

// More than one colour on a grid of points: something was drawn.
bool Painted(const QImage& image) {
  // Samples a grid of points against the top-left pixel. For a height of 100 the step is 12,
  // giving rows 0, 12, … 96. Below 8 pixels the step is 1, so every pixel is read.
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += std::max(1, image.height() / 8))
    for (int x = 0; x < image.width(); x += std::max(1, image.width() / 8))
      if (image.pixel(x, y) != first) return true;
  return false;
}

QJsonArray RectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return QJsonArray{int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

}  // namespace

HWND MainFrame() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
}

HWND Bar(const wchar_t* className) {
  HWND frame = MainFrame();
  return frame ? ::FindWindowExW(frame, nullptr, className, nullptr) : nullptr;
}

// The caption bar is searched before the tool bar, so the caption bar wins for an id that both
// bars hold.
HWND Button(int id) {
  for (const wchar_t* bar : {L"EnvKitCaptionBar", L"EnvKitToolBar"})
    if (HWND button = ::GetDlgItem(Bar(bar), id)) return button;
  return nullptr;
}

bool Click(HWND window, QPoint at) {
  QWidget* widget = WidgetAt(window, at);
  if (!widget) return false;
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
  return true;
}

bool Drag(HWND window, QPoint from, QPoint by) {
  QWidget* widget = WidgetAt(window, from);
  if (!widget) return false;
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, from + by, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
  return true;
}

bool DoubleClick(HWND window, QPoint at) {
  QWidget* widget = WidgetAt(window, at);
  if (!widget) return false;
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
  // The double-click event follows a full press and release, in the same order a real double click
  // arrives in.
  SendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
  return true;
}

QWidget* PkDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->inherits("CStocksPKDlg")) return widget;
  return nullptr;
}

QJsonArray PkTable(QWidget* dialog) {
  QJsonArray rows;
  if (!dialog) return rows;
  // The view whose model has the most columns wins. On a tie the first view found is kept, because
  // the comparison is strict.
  QAbstractItemModel* widest = nullptr;
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
    if (view->isVisibleTo(dialog) && view->model() && (!widest || view->model()->columnCount() > widest->columnCount()))
      widest = view->model();
  // When no visible view has a model, the loop does not run and the result is empty.
  for (int row = 0; widest && row < widest->rowCount(); ++row) {
    QJsonArray cells;
    for (int column = 0; column < widest->columnCount(); ++column)
      cells.append(widest->index(row, column).data(Qt::DisplayRole).toString());
    rows.append(cells);
  }
  return rows;
}

QJsonObject State() {
  QJsonObject state;
  HWND frame = MainFrame();
  state["frame"] = win32::HandleToInt(frame);
  if (!frame) return state;
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the length field to be set before the call.
  placement.length = sizeof placement;
  ::GetWindowPlacement(frame, &placement);
  state["showCmd"] = static_cast<int>(placement.showCmd);
  state["rect"] = RectOf(frame);
  state["title"] = Text(frame);
  state["active"] = win32::HandleToInt(::GetActiveWindow());
  state["bottom"] = Text(Bar(L"EnvKitBottomBar"));
  QJsonObject buttons;
  // Buttons are keyed by their id as a decimal string, and ids whose button is not found are left
  // out.
  for (int id : {ENVKIT_BUTTON_MINIMIZE, ENVKIT_BUTTON_MAXIMIZE, ENVKIT_BUTTON_CLOSE, ENVKIT_BUTTON_HOME,
                 ENVKIT_BUTTON_STOCK_PK}) {
    HWND button = Button(id);
    if (button)
      buttons[QString::number(id)] = QJsonObject{{"title", Text(button)}, {"enabled", ::IsWindowEnabled(button) != 0}};
  }
  state["buttons"] = buttons;
  QJsonArray children;
  HWND client = ::FindWindowExW(frame, nullptr, L"MDIClient", nullptr);
  // Walks the MDI client's direct children, passing the previous child as the starting point of
  // each search.
  for (HWND child = client ? ::FindWindowExW(client, nullptr, nullptr, nullptr) : nullptr; child;
       child = ::FindWindowExW(client, child, nullptr, nullptr))
    children.append(Text(child));
  state["mdi"] = children;
  // The workspace: the MDI client's client area on the screen.
  if (client) {
    RECT area{};
    ::GetClientRect(client, &area);
    // The client rectangle starts at (0, 0), so its right and bottom are the width and height.
    // With a corner at (10, 80) and an area of 800x600, the workspace is [10, 80, 810, 680].
    POINT corner{0, 0};
    ::ClientToScreen(client, &corner);
    state["workspace"] =
        QJsonArray{int(corner.x), int(corner.y), int(corner.x + area.right), int(corner.y + area.bottom)};
  }
  // The browser's views in the frame, as they show: their screen rectangles, and whether the
  // page has painted (more than one colour).
  QJsonArray pages;
  if (QWidget* frameWidget = win32::WidgetFromHandle(frame))
    for (QWidget* view : frameWidget->findChildren<QWidget*>())
      if (view->inherits("QWebEngineView") && view->isVisible()) {
        const QPoint corner = view->mapToGlobal(QPoint(0, 0));
        pages.append(QJsonObject{
            {"rect", QJsonArray{corner.x(), corner.y(), corner.x() + view->width(), corner.y() + view->height()}},
            {"painted", Painted(view->grab().toImage())}});
      }
  state["pages"] = pages;
  QWidget* dialog = PkDialog();
  state["pk"] = dialog != nullptr;
  // The table key is present only while the dialog shows.
  if (dialog) state["pkTable"] = PkTable(dialog);
  return state;
}

QImage FramePicture() {
  HWND frame = MainFrame();
  QWidget* frameWidget = frame ? win32::WidgetFromHandle(frame) : nullptr;
  if (!frameWidget) return QImage();
  const QPoint origin = frameWidget->mapToGlobal(QPoint(0, 0));
  // On a real display the screen holds what shows, the browser's drawing included.
  if (QGuiApplication::platformName() == "xcb" && frameWidget->screen())
    return frameWidget->screen()
        ->grabWindow(0, origin.x(), origin.y(), frameWidget->width(), frameWidget->height())
        .toImage();
  // Each other visible top-level Qt window is drawn over the frame's own grab at its offset from
  // the frame. Windows are drawn in topLevelWidgets order, so later ones cover earlier ones, and
  // parts outside the frame fall off the image.
  QImage picture = frameWidget->grab().toImage();
  QPainter painter(&picture);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == frameWidget || !window->isVisible() || window->width() <= 0 || window->height() <= 0) continue;
    painter.drawImage(window->mapToGlobal(QPoint(0, 0)) - origin, window->grab().toImage());
  }
  return picture;
}

bool PumpUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer timer;
  timer.start();
  // Each pass runs a nested loop that quits after 20 ms, so `done` is polled about every 20 ms.
  // The final call means a condition met at the deadline still counts. With zero seconds, `done`
  // is only checked.
  while (!done() && timer.elapsed() < seconds * 1000) {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

}  // namespace shellhand
