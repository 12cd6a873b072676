/*
 * Paints the label's stored text, single-line and vertically centred, over its background colour
 * and bitmap in a memory bitmap, then copies the result to the window in one step.
 */
#include "CLabel.h"

CLabel::~CLabel() {
  if (m_hBackground) DeleteObject(m_hBackground);
}

void CLabel::SetText(const std::wstring& text) {
  m_strText = text;
  if (m_hWnd) Invalidate(FALSE);
}

void CLabel::SetBackgroundBitmap(HBITMAP bitmap) {
  if (m_hBackground && m_hBackground != bitmap) DeleteObject(m_hBackground);
  m_hBackground = bitmap;
}

// Returning TRUE skips erasing; OnPaint covers the whole client area, so an erase would only
// flicker.
BOOL CLabel::OnEraseBkgnd(CDC*) { return TRUE; }

void CLabel::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* oldCanvas = memory.SelectObject(&canvas);
  memory.FillSolidRect(&client, m_crBackground);
  if (m_hBackground) {
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* picture = CBitmap::FromHandle(m_hBackground);
    CSize size = picture->GetSize();
    CBitmap* old = source.SelectObject(picture);
    // The bitmap is copied at its own size from the top-left, not stretched; a larger one is
    // clipped to the client area.
    memory.BitBlt(0, 0, size.cx, size.cy, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
  }
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(m_crText);
  memory.SelectStockObject(DEFAULT_GUI_FONT);
  CRect textRect = client;
  memory.DrawText(CString(m_strText.c_str()), &textRect, DT_SINGLELINE | DT_VCENTER);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(oldCanvas);
}
