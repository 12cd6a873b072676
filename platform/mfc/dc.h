// Device contexts over QPainter. A window's context exists while it paints (CPaintDC, or
// the context handed to WM_ERASEBKGND and WM_DRAWITEM); a memory context (CreateCompatibleDC)
// paints into the bitmap selected into it.
#pragma once

#include <QPainter>

#include <memory>
#include <vector>

#include "platform/mfc/gdi.h"

class CWnd;

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000
#define DST_TEXT 0x0001
#define DST_PREFIXTEXT 0x0002
#define DSS_NORMAL 0x0000

class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC();

  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  // The context behind an HDC handed out by the window layer (WM_ERASEBKGND, WM_DRAWITEM).
  static CDC* FromHandle(HDC dc);
  BOOL Attach(HDC dc);
  HDC Detach();

  // A memory context; drawing needs a bitmap selected into it.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  CGdiObject* SelectObject(CGdiObject* object);
  CBitmap* SelectObject(CBitmap* bitmap);
  CFont* SelectObject(CFont* font);
  HGDIOBJ SelectObject(HGDIOBJ object);
  CGdiObject* SelectStockObject(int index);
  int SaveDC();
  BOOL RestoreDC(int saved);
  int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr); }

  COLORREF SetTextColor(COLORREF color);
  int SetBkMode(int mode);

  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FillRect(LPCRECT rect, CBrush* brush);
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y);
  BOOL Polyline(const POINT* points, int count);
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  DWORD rop);
  int DrawText(const CString& text, LPRECT rect, UINT format);
  BOOL DrawState(CPoint pt, CSize size, const wchar_t* text, UINT flags, BOOL prefixText = TRUE, int length = 0,
                 CBrush* brush = nullptr);
  CSize GetTextExtent(const CString& text) const;
  int GetDeviceCaps(int index) const;

  // The bitmap of a memory context.
  QImage* Image() const;

 protected:
  void BindPainter(QPainter* painter, bool owned);
  QFont CurrentFont() const;
  void ApplyTextPen();

  QPainter* m_painter = nullptr;
  std::unique_ptr<QPainter> m_ownedPainter;
  bool m_memory = false;
  bool m_attachedHandle = false;  // m_hDC made by this object
  HBITMAP m_bitmap = nullptr;
  HBITMAP m_defaultBitmap = nullptr;  // a memory context starts with a 1 x 1 bitmap, as in GDI
  HFONT m_font = nullptr;
  HPEN m_pen = nullptr;
  HBRUSH m_brush = nullptr;
  COLORREF m_textColor = 0;
  COLORREF m_bkColor = RGB(255, 255, 255);
  int m_bkMode = OPAQUE;
  CPoint m_current;
  struct Saved {
    HFONT font;
    HPEN pen;
    HBRUSH brush;
    COLORREF textColor, bkColor;
    int bkMode;
  };
  std::vector<Saved> m_saved;
};

// The context of a window's paint (WM_PAINT).
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 private:
  HWND m_hWnd;
};

// A context for measuring text outside a paint; what it draws goes nowhere.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  QImage m_scratch;
};
