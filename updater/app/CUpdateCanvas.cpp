/*
 * Stretches a bitmap onto the target DC through a memory DC made on the first call and kept until
 * destruction; away from 96 DPI, GDI+ draws it again on top.
 */
#include "CUpdateCanvas.h"

#include <memory>

CUpdateCanvas::~CUpdateCanvas() { delete m_pMemory; }

bool CUpdateCanvas::DrawBitmap(int width, int height, HBITMAP bitmap) {
  if (!m_pTarget || !bitmap) return false;
  BITMAP info{};
  GetObjectW(bitmap, sizeof(info), &info);
  return StretchBitmap(width, height, bitmap, info.bmWidth, info.bmHeight);
}

bool CUpdateCanvas::StretchBitmap(int width, int height, HBITMAP bitmap, int srcWidth, int srcHeight) {
  if (!m_pTarget || !bitmap) return false;
  if (!m_pMemory) {
    auto memory = std::make_unique<CDC>();
    if (!memory->CreateCompatibleDC(m_pTarget)) return false;
    m_pMemory = memory.release();
  }
  CBitmap* previous = m_pMemory->SelectObject(CBitmap::FromHandle(bitmap));
  m_pTarget->StretchBlt(0, 0, width, height, m_pMemory, 0, 0, srcWidth, srcHeight, SRCCOPY);
  m_pMemory->SelectObject(previous);
  // At 96 DPI the GDI copy is the result. Otherwise GDI+ redraws the same source area over it, and
  // a missing Graphics returns false although the GDI copy is already drawn.
  if (m_nDpi == 96) return true;

  std::unique_ptr<Gdiplus::Graphics> graphics(Gdiplus::Graphics::FromHDC(m_pTarget->GetSafeHdc()));
  if (!graphics) return false;
  std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
  graphics->DrawImage(picture.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, srcWidth, srcHeight, Gdiplus::UnitPixel);
  return true;
}
