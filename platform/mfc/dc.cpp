/*
 * Device contexts over QPainter, each wrapping an HDC of the win32 layer and the painter that
 * layer ties to it. Selections (font, pen, brush) and text state (colours, background mode) are
 * kept in the CDC and applied to the painter only when a text or line call draws. A memory context
 * owns a painter over the QImage of whichever bitmap is selected, so selecting a bitmap ends one
 * painter and starts another. FromHandle reuses one wrapper per handle, refreshed whenever the
 * context behind the address changes. CPaintDC brackets BeginPaint and EndPaint, and CClientDC
 * draws into a throwaway 1 x 1 image for measuring text.
 */
#include "platform/mfc/dc.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>

#include <map>

#include "platform/mfc/wnd.h"

namespace {

// One cached wrapper per handle, together with the serial of the context it was made for, so a
// handle address that comes back for a new context can be told apart from the old one.
struct CTemporaryDC {
  unsigned long long serial;
  std::unique_ptr<CDC> dc;
};
// Each thread keeps its own wrappers, and entries are never erased here, so a pointer from
// FromHandle stays valid on that thread.
std::map<HDC, CTemporaryDC>& TemporaryDCs() {
  thread_local std::map<HDC, CTemporaryDC> s_dcs;
  return s_dcs;
}

// Example: "&File" gives "File", "A&&B" gives "A&B", and a trailing lone "&" is dropped.
QString WithoutPrefixes(const QString& text) {
  // "&&" is a literal ampersand; a single "&" marks the next character.
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

CDC::~CDC() { DeleteDC(); }

CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  // operator[] inserts an empty slot the first time a handle is seen, which the null dc check
  // below then fills.
  auto& slot = TemporaryDCs()[dc];
  // A later paint may get the same address: its wrapper starts afresh, as a new context does.
  unsigned long long serial = win32::DeviceContextSerial(dc);
  if (!slot.dc || slot.serial != serial) {
    slot.dc = std::make_unique<CDC>();
    slot.dc->Attach(dc);
    slot.serial = serial;
  }
  // Attaching again even for a cached wrapper picks up the painter the handle has now, not the one
  // it had when the wrapper was made.
  slot.dc->Attach(dc);  // the painter of a memory context changes with its bitmap
  return slot.dc.get();
}

// The handle is only borrowed: m_attachedHandle stays false, so DeleteDC will not release it.
BOOL CDC::Attach(HDC dc) {
  if (!dc) return FALSE;
  m_hDC = dc;
  m_painter = win32::PainterFromDC(dc);
  return TRUE;
}

// Only the handle and the painter pointer are let go; selections and any owned painter stay with
// the object.
HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  m_painter = nullptr;
  return dc;
}

// The argument is not used; the handle is made without a widget and gets its painter from the
// default bitmap selected at the end.
BOOL CDC::CreateCompatibleDC(CDC*) {
  DeleteDC();
  m_memory = true;
  m_hDC = win32::MakeDeviceContext(nullptr);
  m_attachedHandle = true;
  // The default bitmap is flagged stock and is deleted by DeleteDC, not by whoever selects it out.
  m_defaultBitmap = new HBITMAP__();
  m_defaultBitmap->stock = true;
  m_defaultBitmap->image = QImage(1, 1, QImage::Format_RGB32);
  SelectObject(static_cast<HGDIOBJ>(m_defaultBitmap));
  return TRUE;
}

BOOL CDC::DeleteDC() {
  // The painter is ended before the default bitmap it may be drawing into is deleted.
  m_ownedPainter.reset();
  m_painter = nullptr;
  m_bitmap = nullptr;
  delete m_defaultBitmap;
  m_defaultBitmap = nullptr;
  m_memory = false;
  if (m_attachedHandle) win32::ReleaseDeviceContext(m_hDC);
  m_hDC = nullptr;
  m_attachedHandle = false;
  return TRUE;
}

QImage* CDC::Image() const { return m_bitmap ? &m_bitmap->image : nullptr; }

// Registering the painter with the handle lets PainterFromDC, and so FromHandle and SelectClipRgn,
// find it through the HDC.
void CDC::BindPainter(QPainter* painter, bool owned) {
  if (owned) m_ownedPainter.reset(painter);
  m_painter = painter;
  if (m_hDC) win32::SetDeviceContextPainter(m_hDC, painter);
}

// Dispatches on the handle's dynamic type; null or an unknown kind returns null. Outside a memory
// context a bitmap changes nothing and only the current one is returned.
HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
  if (!object) return nullptr;
  if (auto* bitmap = dynamic_cast<HBITMAP__*>(object)) {
    HBITMAP previous = m_bitmap;
    if (m_memory) {
      // A QImage is only drawn on by one painter here: the old one ends before the new bitmap gets
      // its own.
      m_ownedPainter.reset();  // finish drawing into the previous bitmap
      m_bitmap = bitmap;
      BindPainter(new QPainter(&bitmap->image), true);
    }
    return previous;
  }
  if (auto* font = dynamic_cast<HFONT__*>(object)) {
    HFONT previous = m_font;
    m_font = font;
    // With nothing selected before, the stock default is returned, so selecting the result back
    // still restores the context.
    return previous ? previous : GetStockObject(DEFAULT_GUI_FONT);
  }
  if (auto* pen = dynamic_cast<HPEN__*>(object)) {
    HPEN previous = m_pen;
    m_pen = pen;
    return previous ? previous : GetStockObject(BLACK_PEN);
  }
  if (auto* brush = dynamic_cast<HBRUSH__*>(object)) {
    HBRUSH previous = m_brush;
    m_brush = brush;
    return previous ? previous : GetStockObject(WHITE_BRUSH);
  }
  return nullptr;
}

// What a selection replaced comes back wrapped, whatever its kind, so that selecting it back
// restores the context (a pen or brush as much as a bitmap or font).
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return CGdiObject::FromHandle(SelectObject(object ? object->m_hObject : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(bitmap ? bitmap->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font) {
  return CFont::FromHandle(static_cast<HFONT>(SelectObject(font ? font->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectStockObject(int index) { return CGdiObject::FromHandle(SelectObject(GetStockObject(index))); }

int CDC::SaveDC() {
  // The painter's own state is saved alongside, so clipping and transforms set after SaveDC come
  // back too.
  m_saved.push_back({m_font, m_pen, m_brush, m_textColor, m_bkColor, m_bkMode});
  if (m_painter) m_painter->save();
  // The number returned is the stack depth after the push, counting from 1.
  return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int saved) {
  // A negative value counts back from the top: with three saves, -1 becomes 3 and -2 becomes 2.
  if (saved < 0) saved = static_cast<int>(m_saved.size()) + saved + 1;
  if (saved <= 0 || saved > static_cast<int>(m_saved.size())) return FALSE;
  // Pops every level down to and including the one asked for: with three saves, RestoreDC(1) pops
  // all three and leaves the state saved first.
  while (static_cast<int>(m_saved.size()) >= saved) {
    const Saved& s = m_saved.back();
    m_font = s.font, m_pen = s.pen, m_brush = s.brush;
    m_textColor = s.textColor, m_bkColor = s.bkColor, m_bkMode = s.bkMode;
    m_saved.pop_back();
    if (m_painter) m_painter->restore();
  }
  return TRUE;
}

COLORREF CDC::SetTextColor(COLORREF color) {
  // Swapping puts the old value in the argument, which is returned.
  std::swap(m_textColor, color);
  return color;
}

int CDC::SetBkMode(int mode) {
  std::swap(m_bkMode, mode);
  return mode;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (rect) FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // As in GDI, this also makes the colour the background colour.
  m_bkColor = color;
  if (m_painter) m_painter->fillRect(QRect(x, y, cx, cy), ColorFromRef(color));
}

// The brush is used for this fill only; the selected brush is left alone.
void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  if (!m_painter || !rect || !brush || !brush->m_hObject) return;
  m_painter->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                      static_cast<HBRUSH>(brush->m_hObject)->brush);
}

// Nothing is drawn; only the current point moves.
CPoint CDC::MoveTo(int x, int y) {
  CPoint previous = m_current;
  m_current = CPoint(x, y);
  return previous;
}

BOOL CDC::LineTo(int x, int y) {
  if (!m_painter) return FALSE;
  // With no pen selected, lines use a 1-pixel black pen.
  m_painter->setPen(m_pen ? m_pen->pen : QPen(Qt::black, 1));
  // GDI lines leave out their last pixel.
  QLineF line(m_current.x, m_current.y, x, y);
  // Example: from (0,0) to (10,0) the length is 10, so 9 pixels' worth is drawn; a line shorter
  // than 1 draws nothing but still moves the current point.
  if (line.length() >= 1) {
    QLineF shortened = line;
    shortened.setLength(line.length() - 1);
    m_painter->drawLine(shortened);
  }
  m_current = CPoint(x, y);
  return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  // The current point is put back, so a polyline neither uses nor changes it.
  CPoint saved = m_current;
  MoveTo(points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) LineTo(points[i].x, points[i].y);
  m_current = saved;
  return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD) {
  // The raster operation is not used: every blit is a plain copy.
  return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, SRCCOPY);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD) {
  if (!m_painter || !source || !source->Image()) return FALSE;
  m_painter->save();
  // Without smoothing, a stretch repeats or drops whole pixels, and Source composition replaces
  // destination pixels instead of blending with them.
  m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  m_painter->setCompositionMode(QPainter::CompositionMode_Source);
  m_painter->drawImage(QRect(x, y, width, height), *source->Image(), QRect(xSrc, ySrc, srcWidth, srcHeight));
  m_painter->restore();
  return TRUE;
}

QFont CDC::CurrentFont() const {
  return m_font ? m_font->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))->font;
}

// Callers must check m_painter first, as this dereferences it.
void CDC::ApplyTextPen() {
  m_painter->setPen(ColorFromRef(m_textColor));
  m_painter->setFont(CurrentFont());
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  if (!rect) return 0;
  QString shown = QString::fromWCharArray(text.GetString(), text.GetLength());
  if (!(format & DT_NOPREFIX)) shown = WithoutPrefixes(shown);
  QFontMetrics metrics(CurrentFont());
  QRect box(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  // Horizontal alignment takes DT_CENTER first, then DT_RIGHT, else left; vertical flags count
  // only for a single line, and other text starts at the top.
  int flags = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (format & DT_SINGLELINE)
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  else flags |= Qt::AlignTop | ((format & DT_WORDBREAK) ? Qt::TextWordWrap : 0);
  // Eliding uses the box width, so the bounding rectangle and the drawn text both use the
  // shortened string.
  if (format & DT_END_ELLIPSIS) shown = metrics.elidedText(shown, Qt::ElideRight, box.width());
  QRect bounds = metrics.boundingRect(box, flags, shown);
  // Measuring keeps the rectangle's top-left and sets its width and height from the text's bounds;
  // nothing is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + bounds.width();
    rect->bottom = rect->top + bounds.height();
    return bounds.height();
  }
  if (!m_painter) return 0;
  // An opaque background fills only where the text's bounds lie inside the box, with the colour
  // last set by FillSolidRect or the white default.
  if (m_bkMode == OPAQUE) m_painter->fillRect(bounds.intersected(box), ColorFromRef(m_bkColor));
  ApplyTextPen();
  m_painter->drawText(box, flags, shown);
  return bounds.height();
}

BOOL CDC::DrawState(CPoint pt, CSize size, const wchar_t* text, UINT flags, BOOL, int length, CBrush*) {
  if (!m_painter || !text) return FALSE;
  // A length of 0 or less means the text runs to its terminating nul.
  QString shown = length > 0 ? QString::fromWCharArray(text, length) : QString::fromWCharArray(text);
  if (flags & DST_PREFIXTEXT) shown = WithoutPrefixes(shown);
  QFontMetrics metrics(CurrentFont());
  // A size of zero on either axis means that axis is measured from the text with the current font.
  int width = size.cx > 0 ? size.cx : metrics.horizontalAdvance(shown);
  int height = size.cy > 0 ? size.cy : metrics.height();
  ApplyTextPen();
  m_painter->drawText(QRect(pt.x, pt.y, width, height), Qt::AlignLeft | Qt::AlignTop, shown);
  return TRUE;
}

CSize CDC::GetTextExtent(const CString& text) const {
  // No prefix handling here: "&" counts as a character; the height is the font's line height.
  QFontMetrics metrics(CurrentFont());
  QString shown = QString::fromWCharArray(text.GetString(), text.GetLength());
  return CSize(metrics.horizontalAdvance(shown), metrics.height());
}

int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

int GetDeviceCaps(HDC, int index) {
  // The context is not used: every answer comes from the primary screen, with 96 dpi and a 0 size
  // when there is none.
  QScreen* screen = QGuiApplication::primaryScreen();
  switch (index) {
    case LOGPIXELSX: return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    case LOGPIXELSY: return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    case HORZRES: return screen ? screen->geometry().width() : 0;
    case VERTRES: return screen ? screen->geometry().height() : 0;
    default: return 0;
  }
}

// Its result is what SelectClipRgn reports for the region it selects.
int RegionKind(const QRegion& region);

// A paint's context never draws outside its client area, whatever region is selected.
int SelectClipRgn(HDC dc, HRGN region) {
  if (!dc) return RGN_ERROR;
  QPainter* painter = win32::PainterFromDC(dc);
  QRegion limit;
  bool limited = win32::DeviceContextClip(dc, &limit);
  // Removing the region falls back to the paint's limit when there is one, else to no clipping.
  if (!region) {
    if (painter && limited) painter->setClipRegion(limit);
    else if (painter) painter->setClipping(false);
    return SIMPLEREGION;
  }
  QRegion clip = limited ? region->region.intersected(limit) : region->region;
  if (painter) painter->setClipRegion(clip);
  return RegionKind(clip);
}

// BeginPaint fills m_ps and returns the handle whose painter this context then draws with.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) { Attach(BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  // The painter is let go before EndPaint, so nothing in this object points at it afterwards; the
  // handle is left for EndPaint, not for DeleteDC.
  Detach();
  EndPaint(m_hWnd, &m_ps);
}

// The window is not used; text measuring goes through font metrics, and what the painter draws
// lands in m_scratch and is lost.
CClientDC::CClientDC(CWnd*) : m_scratch(1, 1, QImage::Format_RGB32) {
  m_hDC = win32::MakeDeviceContext(nullptr);
  m_attachedHandle = true;
  BindPainter(new QPainter(&m_scratch), true);
}

// The painter ends here because m_scratch is destroyed before CDC's members, and the painter must
// not outlive the image it draws on.
CClientDC::~CClientDC() { m_ownedPainter.reset(); }
