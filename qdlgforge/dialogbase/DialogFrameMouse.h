// The mouse on the frame's non-client parts. On Windows the system asks the frame's hit test
// and then moves, resizes or maximises the window itself; Qt here delivers no WM_NCHITTEST
// and no non-client double click, so this filter on the frame's QWindow asks the hit test
// before any child sees the event:
// - a left press on the caption or an edge is the frame's; once the mouse has moved by the
//   drag distance, the window system moves or resizes the window (startSystemMove,
//   startSystemResize). Where it cannot (the offscreen platform), the frame follows the mouse
//   from the geometry at the press until the release;
// - a left double click there is the frame's non-client double click.
// Waiting for the drag distance lets a double click arrive before the window system takes
// the mouse.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class CDialogBase;
class QMouseEvent;
class QWindow;

class CDialogFrameMouse : public QObject {
 public:
  explicit CDialogFrameMouse(CDialogBase* frame);

  // Watches the frame's current QWindow (a new one after the old was replaced).
  void watch(QWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool press(QMouseEvent* event);
  bool move(QWindow* window, QMouseEvent* event);
  bool release();
  bool doubleClick(QMouseEvent* event);

  CDialogBase* m_frame;
  QPointer<QWindow> m_window;
  int m_pressHit = 0;  // the hit code of the press the frame owns; 0 for none
  bool m_following = false;
  QPoint m_pressGlobal;
  QRect m_pressGeometry;
};
