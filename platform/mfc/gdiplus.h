// The GDI+ calls the suite makes, over QPainter: start-up and shut-down, bitmaps from GDI
// bitmaps, and images drawn scaled, optionally leaving out a colour key.
#pragma once

#include <QImage>

#include <memory>

#include "platform/mfc/gdi.h"

namespace Gdiplus {

// Numbered as GDI+'s values; the calls here return only Ok, InvalidParameter and OutOfMemory.
enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, NotImplemented = 6, Win32Error = 7 };
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
enum ColorAdjustType { ColorAdjustTypeDefault = 0 };
enum InterpolationMode {
  InterpolationModeDefault = 0,
  // The only mode that turns smoothing off in Graphics::SetInterpolationMode.
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBicubic = 7
};

typedef void (*DebugEventProc)(int, char*);

struct GdiplusStartupInput {
  // GdiplusStartup rejects any value other than 1.
  uint32_t GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);
// Whether GDI+ is started (between a start-up and its shut-down).
bool IsStarted();

class Color {
 public:
  // Packs 0xAARRGGBB with alpha 255, the reverse of RGB()'s byte order: Color(255, 0, 255) is
  // 0xFFFF00FF.
  Color(BYTE r, BYTE g, BYTE b) : m_argb(0xFF000000u | (r << 16) | (g << 8) | b) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb((static_cast<DWORD>(a) << 24) | (r << 16) | (g << 8) | b) {}
  DWORD GetValue() const { return m_argb; }

 private:
  DWORD m_argb = 0xFF000000u;
};

struct Rect {
  // Takes a width and height, not right and bottom edges: Rect(10, 20, 30, 40) covers x 10 to 40
  // and y 20 to 60.
  Rect(int x, int y, int w, int h) : X(x), Y(y), Width(w), Height(h) {}
  int X = 0, Y = 0, Width = 0, Height = 0;
};

class ImageAttributes {
 public:
  // Pixels whose colour lies between low and high (each channel) are left out.
  Status SetColorKey(const Color& low, const Color& high, ColorAdjustType type = ColorAdjustTypeDefault);
  bool HasKey() const { return m_hasKey; }
  DWORD Low() const { return m_low; }
  DWORD High() const { return m_high; }

 private:
  // Stays false until SetColorKey is called; DrawImage keys nothing without it.
  bool m_hasKey = false;
  DWORD m_low = 0, m_high = 0;
};

class Image {
 public:
  virtual ~Image() = default;
  UINT GetWidth() const { return static_cast<UINT>(m_image.width()); }
  UINT GetHeight() const { return static_cast<UINT>(m_image.height()); }
  Status GetLastStatus() const { return m_status; }
  // The pixels Graphics::DrawImage copies from; ARGB32 for a Bitmap that loaded.
  const QImage& Pixels() const { return m_image; }

 protected:
  QImage m_image;
  // Bitmap's constructor sets InvalidParameter for a null or empty source, and DrawImage then
  // refuses the image.
  Status m_status = Ok;
};

class Bitmap : public Image {
 public:
  Bitmap(HBITMAP bitmap, void* palette);
  // The caller owns the returned object and must delete it, even when its status is not Ok.
  static Bitmap* FromHBITMAP(HBITMAP bitmap, void* palette) { return new Bitmap(bitmap, palette); }
};

class Graphics {
 public:
  explicit Graphics(HDC dc);
  // Returned even when the context gives no painter; DrawImage on such an object returns
  // OutOfMemory.
  static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
  Status SetInterpolationMode(InterpolationMode mode);
  Status DrawImage(Image* image, const Rect& dest);
  Status DrawImage(Image* image, const Rect& dest, int srcX, int srcY, int srcWidth, int srcHeight, Unit unit,
                   const ImageAttributes* attributes = nullptr, void* callback = nullptr, void* callbackData = nullptr);

 private:
  // Never deleted by this class.
  QPainter* m_painter = nullptr;
  Status m_status = Ok;
  // True by default, so images scale smoothly until nearest-neighbour is chosen.
  bool m_smooth = true;
};

}  // namespace Gdiplus
