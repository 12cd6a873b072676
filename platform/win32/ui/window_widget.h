// The Qt widget behind a window: it turns Qt's events into the window's numbered messages
// (WM_PAINT, WM_SIZE, WM_MOVE, keys, mouse, WM_CLOSE, WM_DPICHANGED, ...) and paints the
// default look of the built-in control classes.
#pragma once

#include <QWidget>

#include <vector>

#include "platform/win32/ui/window_core.h"

class QKeyEvent;
class QPainter;

namespace win32::ui {

class QWindowWidget : public QWidget {
 public:
  QWindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  ~QWindowWidget() override;

  HWND Handle() const { return m_hwnd; }
  // The device context of the paint in progress (the client area), or nullptr outside
  // paintEvent.
  HDC PaintContext() const { return m_paintDC; }
  // A context on the whole window (GetWindowDC): it draws while the window paints, and
  // only measures otherwise. CloseWindowContext hands the paint's painter back as it was.
  HDC OpenWindowContext();
  bool CloseWindowContext(HDC dc);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam);
  void Input(UINT msg, WPARAM wParam, LPARAM lParam);
  // Mouse positions go out in client coordinates.
  LPARAM ClientPoint(const QPoint& widgetPoint) const;
  void PaintDefault(QPainter& painter, const CWindowPtr& entry, const QRect& area);
  void PaintDefaultFrame(QPainter& painter, const QRect& client);
  void NoteStateChange();
  void WatchScreen();
  // An owned pop-up stays above its owner (a transient window of it).
  void KeepAboveOwner();

  HWND m_hwnd;
  HDC m_paintDC = nullptr;
  QPainter* m_painter = nullptr;
  std::vector<HDC> m_windowContexts;
  bool m_watchingScreen = false;
};

// The background colour of a class brush or system colour number.
QColor BrushColor(HBRUSH brush, const QColor& fallback);

// The key message Windows would queue for a Qt key event, for the window `hwnd`: WM_KEYDOWN or
// WM_KEYUP, the system variants with Alt (and for Alt and F10 themselves), the virtual key and
// the repeat and transition bits. False for a key without a virtual key here.
bool KeyMessageOf(const QKeyEvent* event, HWND hwnd, MSG& msg);

}  // namespace win32::ui
