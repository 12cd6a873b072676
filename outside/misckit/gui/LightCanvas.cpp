// Light drawing for the shells' windows: filled and bordered rectangles and bitmaps with a
// colour key, on the painter behind a device context.
#include <QPainter>

#include <algorithm>

#include "MiscKit.h"
#include "platform/mfc/gdi.h"
#include "platform/win32/ui/qt_bridge.h"

namespace {

QColor ColorOf(COLORREF color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// The image with every pixel of the key colour made transparent.
QImage WithColorKey(const QImage& image, COLORREF key) {
  QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb match = ColorOf(key).rgb() & 0xFFFFFF;
  for (int y = 0; y < keyed.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((line[x] & 0xFFFFFF) == match) line[x] = 0;
  }
  return keyed;
}

}  // namespace

CLightCanvas::CLightCanvas(HDC dc, int dpi) : m_dc(dc), m_dpi(dpi > 0 ? dpi : 96) {}

void CLightCanvas::DrawRect(const RECT& rect, COLORREF fill, COLORREF border) {
  QPainter* painter = m_dc ? win32::PainterFromDC(m_dc) : nullptr;
  QRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (!painter || area.isEmpty()) return;
  if (fill != NO_COLOR) painter->fillRect(area, ColorOf(fill));
  if (border == NO_COLOR) return;
  // Four strips inside the rectangle, so the border never reaches past it.
  int width = std::max(1, QZDPI::Scale(m_dpi, 1));
  int across = std::min(width, area.width()), down = std::min(width, area.height());
  QColor color = ColorOf(border);
  painter->fillRect(QRect(area.left(), area.top(), area.width(), down), color);
  painter->fillRect(QRect(area.left(), area.bottom() - down + 1, area.width(), down), color);
  painter->fillRect(QRect(area.left(), area.top(), across, area.height()), color);
  painter->fillRect(QRect(area.right() - across + 1, area.top(), across, area.height()), color);
}

void CLightCanvas::DrawBitmap(int x, int y, int cx, int cy, HBITMAP bitmap, COLORREF keyColor, BOOL stretch) {
  QPainter* painter = m_dc ? win32::PainterFromDC(m_dc) : nullptr;
  if (!painter || !bitmap || bitmap->image.isNull() || cx <= 0 || cy <= 0) return;
  QImage image = keyColor == NO_COLOR ? bitmap->image : WithColorKey(bitmap->image, keyColor);
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (stretch) {
    painter->drawImage(QRect(x, y, cx, cy), image);
  } else {
    QRect part(0, 0, std::min(cx, image.width()), std::min(cy, image.height()));
    painter->drawImage(QRect(QPoint(x, y), part.size()), image, part);
  }
  painter->restore();
}
