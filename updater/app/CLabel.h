// A static control that paints its own text (not the window text) over its background
// colour and an optional background bitmap, through one memory bitmap, and never erases.
#pragma once

#include <string>

#include "platform/mfc.h"

class CLabel : public CStatic {
 public:
  CLabel() = default;
  ~CLabel() override;

  // Replaces the text and repaints without erasing.
  void SetText(const std::wstring& text);
  const std::wstring& GetText() const { return m_strText; }
  // The label owns the bitmap it is given and deletes the one it replaces.
  void SetBackgroundBitmap(HBITMAP bitmap);

  COLORREF m_crText = 0;
  COLORREF m_crBackground = RGB(255, 255, 255);

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;

 private:
  std::wstring m_strText;
  HBITMAP m_hBackground = nullptr;
};
