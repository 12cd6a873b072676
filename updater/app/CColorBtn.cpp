/*
 * Paints an owner-drawn button. The subclass hook forces the owner-draw style, and DrawItem fills
 * the background colour, stretches the background bitmap, then draws the face bitmap or the
 * centred caption into a memory bitmap before one copy to the screen. While pressed, the face or
 * text shifts one pixel down and right.
 */
#include "CColorBtn.h"

namespace {

// Stretches the whole bitmap, from its own size, to rect's size at (shift, shift) of target. The
// previous bitmap is selected back, so the temporary DC is destroyed without holding the picture.
void StretchWhole(CDC& target, const CRect& rect, HBITMAP bitmap, int shift) {
  CDC source;
  source.CreateCompatibleDC(&target);
  CBitmap* wrapper = CBitmap::FromHandle(bitmap);
  CSize size = wrapper->GetSize();
  CBitmap* old = source.SelectObject(wrapper);
  target.StretchBlt(shift, shift, rect.Width(), rect.Height(), &source, 0, 0, size.cx, size.cy, SRCCOPY);
  source.SelectObject(old);
}

}  // namespace

CColorBtn::~CColorBtn() {
  if (m_hBackground) DeleteObject(m_hBackground);
  if (m_hFace) DeleteObject(m_hFace);
}

void CColorBtn::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  // The other button-type bits are cleared and owner-draw is set, so Windows sends WM_DRAWITEM and
  // DrawItem does all the painting.
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CColorBtn::SetBackgroundBitmap(HBITMAP bitmap) {
  // Passing the handle already held keeps it rather than deleting the bitmap still in use.
  if (m_hBackground && m_hBackground != bitmap) DeleteObject(m_hBackground);
  m_hBackground = bitmap;
}

void CColorBtn::SetFaceBitmap(HBITMAP bitmap) {
  if (m_hFace && m_hFace != bitmap) DeleteObject(m_hFace);
  m_hFace = bitmap;
}

void CColorBtn::DrawItem(LPDRAWITEMSTRUCT item) {
  CRect rect(item->rcItem);
  if (rect.IsRectEmpty()) return;
  CDC* target = CDC::FromHandle(item->hDC);
  const int pressed = (item->itemState & ODS_SELECTED) ? 1 : 0;

  // Everything is drawn into one memory bitmap and copied once, so the button never flickers.
  CDC memory;
  memory.CreateCompatibleDC(target);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(target, rect.Width(), rect.Height());
  CBitmap* oldCanvas = memory.SelectObject(&canvas);
  CRect local(0, 0, rect.Width(), rect.Height());
  memory.FillSolidRect(&local, m_crBackground);
  if (m_hBackground) StretchWhole(memory, local, m_hBackground, 0);
  if (m_hFace) {
    StretchWhole(memory, local, m_hFace, pressed);
  } else {
    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
      memory.SetBkMode(TRANSPARENT);
      memory.SetTextColor(m_crText);
      memory.SelectStockObject(DEFAULT_GUI_FONT);
      CSize extent = memory.GetTextExtent(text);
      CPoint at((local.left + local.right) / 2 - extent.cx / 2 + pressed,
                (local.top + local.bottom) / 2 - extent.cy / 2 + pressed);
      memory.DrawState(at, extent, text, DST_PREFIXTEXT | DSS_NORMAL, TRUE, 0, nullptr);
    }
  }
  target->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(oldCanvas);
}
