/*
 * Implements the GDI+ calls over Qt. Start-up hands out tokens and counts the starts that are
 * still open. A Bitmap converts a GDI bitmap's QImage to ARGB32 once. Graphics draws Images
 * through the QPainter that win32::PainterFromDC returns for a device context. Each draw copies
 * the source rectangle, clears the pixels that fall inside an ImageAttributes colour key, and
 * scales the copy into the destination using the smoothing chosen by SetInterpolationMode.
 * Failures are kept as Status values in the objects, so a Graphics with no painter, or an Image
 * whose status is not Ok, draws nothing.
 */
#include "platform/mfc/gdiplus.h"

#include <QPainter>

#include <atomic>

namespace Gdiplus {

namespace {
// Start-ups not yet matched by a shut-down; IsStarted reads only this.
std::atomic<int> s_starts{0};
// Tokens begin at 1, so no token is 0, which GdiplusShutdown ignores.
std::atomic<ULONG_PTR> s_nextToken{1};
}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
  // Only version 1 input is accepted; on failure *token is left untouched and the count does not
  // change.
  if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
  *token = s_nextToken++;
  ++s_starts;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  // A zero token, or a shut-down with no start left, is ignored, so the count never drops below 0.
  // The token is not checked against those handed out.
  if (token && s_starts > 0) --s_starts;
}

bool IsStarted() { return s_starts > 0; }

Status ImageAttributes::SetColorKey(const Color& low, const Color& high, ColorAdjustType) {
  m_hasKey = true;
  // Stored as 0xAARRGGBB; DrawImage compares only the red, green and blue bytes, so the key's
  // alpha has no effect.
  m_low = low.GetValue();
  m_high = high.GetValue();
  return Ok;
}

Bitmap::Bitmap(HBITMAP bitmap, void*) {
  // A null handle or an empty image leaves m_image null and marks the status, and DrawImage then
  // refuses this Bitmap. ARGB32 lets keyed pixels be cleared in place.
  if (!bitmap || bitmap->image.isNull()) m_status = InvalidParameter;
  else m_image = bitmap->image.convertToFormat(QImage::Format_ARGB32);
}

Graphics::Graphics(HDC dc) : m_painter(win32::PainterFromDC(dc)) {
  // Kept so DrawImage can return it when there is no painter.
  if (!m_painter) m_status = OutOfMemory;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  // Every mode except nearest-neighbour turns smoothing on, including the default mode.
  m_smooth = mode != InterpolationModeNearestNeighbor;
  return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& dest) {
  if (!image) return InvalidParameter;
  return DrawImage(image, dest, 0, 0, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()),
                   UnitPixel);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, int srcX, int srcY, int srcWidth, int srcHeight, Unit,
                           const ImageAttributes* attributes, void*, void*) {
  if (!m_painter) return m_status;
  if (!image || image->GetLastStatus() != Ok) return InvalidParameter;
  // Keying works on this copy, so the Image's own pixels never change.
  QImage source = image->Pixels().copy(srcX, srcY, srcWidth, srcHeight);
  if (attributes && attributes->HasKey()) {
    // Keyed colours become transparent before scaling, as GDI+ keys the source pixels.
    DWORD low = attributes->Low(), high = attributes->High();
    for (int y = 0; y < source.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
      for (int x = 0; x < source.width(); ++x) {
        QRgb p = line[x];
        // Example: low and high both 0xFFFF00FF key only (255,0,255); a pixel (255,0,254) is kept
        // because blue 254 is below the low blue of 255.
        bool keyed =
            qRed(p) >= static_cast<int>((low >> 16) & 0xFF) && qRed(p) <= static_cast<int>((high >> 16) & 0xFF) &&
            qGreen(p) >= static_cast<int>((low >> 8) & 0xFF) && qGreen(p) <= static_cast<int>((high >> 8) & 0xFF) &&
            qBlue(p) >= static_cast<int>(low & 0xFF) && qBlue(p) <= static_cast<int>(high & 0xFF);
        // 0 is fully transparent black in ARGB32.
        if (keyed) line[x] = 0;
      }
    }
  }
  // save and restore stop the smoothing hint from carrying over into later drawing on the same
  // painter.
  m_painter->save();
  m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
  m_painter->drawImage(QRect(dest.X, dest.Y, dest.Width, dest.Height), source);
  m_painter->restore();
  return Ok;
}

}  // namespace Gdiplus
