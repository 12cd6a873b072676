#include "platform/mfc/gdiplus.h"

#include <QPainter>

#include <atomic>

namespace Gdiplus {

namespace {
std::atomic<int> s_starts{0};
std::atomic<ULONG_PTR> s_nextToken{1};
}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
  if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
  *token = s_nextToken++;
  ++s_starts;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  if (token && s_starts > 0) --s_starts;
}

bool IsStarted() { return s_starts > 0; }

Status ImageAttributes::SetColorKey(const Color& low, const Color& high, ColorAdjustType) {
  m_hasKey = true;
  m_low = low.GetValue();
  m_high = high.GetValue();
  return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType) {
  m_hasKey = false;
  return Ok;
}

Bitmap::Bitmap(HBITMAP bitmap, void*) {
  if (!bitmap || bitmap->image.isNull()) m_status = InvalidParameter;
  else m_image = bitmap->image.convertToFormat(QImage::Format_ARGB32);
}

Bitmap::Bitmap(const wchar_t* fileName, BOOL) {
  HBITMAP loaded = LoadBitmapFromFile(fileName);
  if (!loaded) {
    m_status = Win32Error;
    return;
  }
  m_image = loaded->image.convertToFormat(QImage::Format_ARGB32);
  DeleteObject(loaded);
}

Bitmap::Bitmap(int width, int height) : Image() {
  m_image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
  m_image.fill(Qt::transparent);
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) {
  if (!out || m_status != Ok) return InvalidParameter;
  auto* bitmap = new HBITMAP__();
  bitmap->image = QImage(m_image.size(), QImage::Format_RGB32);
  bitmap->image.fill(QColor::fromRgba(background.GetValue()));
  QPainter painter(&bitmap->image);
  painter.drawImage(0, 0, m_image);
  *out = bitmap;
  return Ok;
}

Status Bitmap::GetPixel(int x, int y, Color* color) const {
  if (!color || !m_image.valid(x, y)) return InvalidParameter;
  QRgb p = m_image.pixel(x, y);
  *color = Color(static_cast<BYTE>(qAlpha(p)), static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)),
                 static_cast<BYTE>(qBlue(p)));
  return Ok;
}

Graphics::Graphics(HDC dc) : m_painter(win32::PainterFromDC(dc)) {
  if (!m_painter) m_status = OutOfMemory;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  m_smooth = mode != InterpolationModeNearestNeighbor;
  return Ok;
}

Status Graphics::DrawImage(Image* image, int x, int y) {
  if (!image) return InvalidParameter;
  return DrawImage(image, Rect(x, y, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight())));
}

Status Graphics::DrawImage(Image* image, int x, int y, int width, int height) {
  return DrawImage(image, Rect(x, y, width, height));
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
  QImage source = image->Pixels().copy(srcX, srcY, srcWidth, srcHeight);
  if (attributes && attributes->HasKey()) {
    // Keyed colours become transparent before scaling, as GDI+ keys the source pixels.
    DWORD low = attributes->Low(), high = attributes->High();
    for (int y = 0; y < source.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
      for (int x = 0; x < source.width(); ++x) {
        QRgb p = line[x];
        bool keyed =
            qRed(p) >= static_cast<int>((low >> 16) & 0xFF) && qRed(p) <= static_cast<int>((high >> 16) & 0xFF) &&
            qGreen(p) >= static_cast<int>((low >> 8) & 0xFF) && qGreen(p) <= static_cast<int>((high >> 8) & 0xFF) &&
            qBlue(p) >= static_cast<int>(low & 0xFF) && qBlue(p) <= static_cast<int>(high & 0xFF);
        if (keyed) line[x] = 0;
      }
    }
  }
  m_painter->save();
  m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
  m_painter->drawImage(QRect(dest.X, dest.Y, dest.Width, dest.Height), source);
  m_painter->restore();
  return Ok;
}

}  // namespace Gdiplus
