// Draws a bitmap stretched into a device context for one paint. At a DPI other than 96
// the picture is drawn a second time through GDI+, whose scaling is smoother.
#pragma once

#include "platform/mfc.h"

class CUpdateCanvas {
 public:
  CUpdateCanvas(CDC* target, int dpi) : m_pTarget(target), m_nDpi(dpi) {}
  virtual ~CUpdateCanvas();
  CUpdateCanvas(const CUpdateCanvas&) = delete;
  CUpdateCanvas& operator=(const CUpdateCanvas&) = delete;

  // The whole bitmap over (0, 0, width, height) of the target.
  bool DrawBitmap(int width, int height, HBITMAP bitmap);
  bool StretchBitmap(int width, int height, HBITMAP bitmap, int srcWidth, int srcHeight);

 private:
  CDC* m_pTarget;
  CDC* m_pMemory = nullptr;  // created on first use
  int m_nDpi;
};
