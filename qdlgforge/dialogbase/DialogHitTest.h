// The frame's answers to "what part of the window is here", as Windows asks a frameless window
// with WM_NCHITTEST: the resize bands along the edges, and how a press there moves the window.
// Pure functions of the point, the size and the band width, so they hold on any window system.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// The band a point (dialog coordinates) lies in, as a hit code (HTTOPLEFT ... HTBOTTOM), or
// HTNOWHERE. Bands are `border` pixels wide; the right and bottom ones reach the point at the
// width and height themselves: (0, 0) is HTTOPLEFT, (w, h) HTBOTTOMRIGHT, (b, b) none.
int DialogEdgeHit(const QPoint& p, const QSize& size, int border);

// Whether a hit code is one of the eight resize codes.
bool IsResizeHit(int hit);

// The edges a resize code moves, for QWindow::startSystemResize; none for other codes.
Qt::Edges EdgesOfHit(int hit);

// The geometry a resize by `hit` reaches when the mouse has moved by `delta` since the press on
// `start`. The edges the code names follow the mouse; the others stay, also when the size is
// held within `minimum` and `maximum`.
QRect ResizedGeometry(const QRect& start, int hit, const QPoint& delta, const QSize& minimum, const QSize& maximum);
