// CPoint, CSize and CRect: the Windows structures with MFC's members.
#pragma once

#include "platform/win32/types.h"

class CSize : public tagSIZE {
 public:
  CSize() : tagSIZE{0, 0} {}
  CSize(int x, int y) : tagSIZE{x, y} {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CPoint : public tagPOINT {
 public:
  CPoint() : tagPOINT{0, 0} {}
  CPoint(int x0, int y0) : tagPOINT{x0, y0} {}
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CRect : public tagRECT {
 public:
  CRect() : tagRECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
  CRect(const RECT& r) : tagRECT(r) {}

  // Negative for an inverted rectangle: left 10 and right 4 gives -6.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  // Empty: no area (Windows' IsRectEmpty).
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // Takes corners, not a size: SetRect(2, 2, 7, 7) is 5 wide.
  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  // Moves the rectangle without resizing it, since both edges on each axis shift by the same
  // amount.
  void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  // All four edges must match, so two different empty rectangles compare unequal.
  bool operator==(const RECT& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const RECT& o) const { return !(*this == o); }
  // Lets a CRect be passed where Win32 calls take a RECT pointer and write into this object.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};
