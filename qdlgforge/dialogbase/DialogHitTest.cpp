/*
 * Computes the hit-test helpers with plain integer arithmetic on points, sizes and edge codes;
 * nothing here touches a window.
 */
#include "qdlgforge/dialogbase/DialogHitTest.h"

#include <algorithm>

#include "platform/win32.h"

// With w = 100 and border 4, the left band is x 0 to 3 and the right band x 97 to 100, four values
// each; x = -1 or 101 lies in no band.
int DialogEdgeHit(const QPoint& p, const QSize& size, int border) {
  const int w = size.width(), h = size.height();
  const bool left = 0 <= p.x() && p.x() < border;
  const bool right = w - border < p.x() && p.x() <= w;
  const bool top = 0 <= p.y() && p.y() < border;
  const bool bottom = h - border < p.y() && p.y() <= h;
  // The corners first, then the sides: the first match wins.
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTNOWHERE;
}

bool IsResizeHit(int hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

Qt::Edges EdgesOfHit(int hit) {
  switch (hit) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return Qt::Edges();
  }
}

QRect ResizedGeometry(const QRect& start, int hit, const QPoint& delta, const QSize& minimum, const QSize& maximum) {
  const Qt::Edges edges = EdgesOfHit(hit);
  // Edge coordinates (right and bottom one past the last pixel), so sizes are plain differences.
  int left = start.x(), top = start.y(), right = start.x() + start.width(), bottom = start.y() + start.height();
  // Raises `most` to `least` first, so a maximum below the minimum cannot give std::clamp an empty
  // range; the minimum wins.
  const auto held = [](int length, int least, int most) { return std::clamp(length, least, std::max(least, most)); };
  // Only the named edge moves. Start at x 100 with width 300 (right edge 400) and delta.x -50: the
  // width becomes 350 and left becomes 50. With a maximum of 320, left becomes 80 and right stays
  // at 400.
  if (edges & Qt::LeftEdge) left = right - held(right - (left + delta.x()), minimum.width(), maximum.width());
  if (edges & Qt::RightEdge) right = left + held(right + delta.x() - left, minimum.width(), maximum.width());
  if (edges & Qt::TopEdge) top = bottom - held(bottom - (top + delta.y()), minimum.height(), maximum.height());
  if (edges & Qt::BottomEdge) bottom = top + held(bottom + delta.y() - top, minimum.height(), maximum.height());
  return QRect(left, top, right - left, bottom - top);
}
