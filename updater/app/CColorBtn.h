// An owner-drawn button that paints its background colour, an optional background bitmap
// stretched over it, and either a face bitmap or its caption, through one memory bitmap.
#pragma once

#include "platform/mfc.h"

class CColorBtn : public CButton {
 public:
  CColorBtn() = default;
  ~CColorBtn() override;

  void PreSubclassWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  // The button owns the bitmaps it is given and deletes the one it replaces.
  void SetBackgroundBitmap(HBITMAP bitmap);
  void SetFaceBitmap(HBITMAP bitmap);

  COLORREF m_crText = 0;
  COLORREF m_crBackground = RGB(255, 255, 255);

 private:
  HBITMAP m_hBackground = nullptr;
  HBITMAP m_hFace = nullptr;
};
