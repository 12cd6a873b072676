// GDI objects over Qt: bitmaps hold a QImage, fonts a QFont, pens and brushes their Qt
// counterparts, regions a QRegion. The handle types are the Windows ones; MFC's wrappers
// (CGdiObject and its kin) own a handle and delete it with themselves.
#pragma once

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPen>
#include <QRegion>

#include "platform/mfc/geometry.h"
#include "platform/mfc/mfc_string.h"
#include "platform/win32/ui/qt_bridge.h"

struct HGDIOBJ__ {
  virtual ~HGDIOBJ__() = default;
  bool stock = false;  // stock objects are never deleted
};
typedef HGDIOBJ__* HGDIOBJ;
struct HBITMAP__ : HGDIOBJ__ {
  QImage image;
};
typedef HBITMAP__* HBITMAP;
struct HFONT__ : HGDIOBJ__ {
  QFont font;
};
typedef HFONT__* HFONT;
struct HPEN__ : HGDIOBJ__ {
  QPen pen;
};
typedef HPEN__* HPEN;
struct HBRUSH__ : HGDIOBJ__ {
  QBrush brush;
};
struct HRGN__ : HGDIOBJ__ {
  QRegion region;
};
typedef HRGN__* HRGN;
struct HICON__ {
  QIcon* icon;
};

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
#define TRANSPARENT 1
#define OPAQUE 2
#define SRCCOPY 0x00CC0020u
#define DEFAULT_GUI_FONT 17
#define NULL_BRUSH 5
#define NULL_PEN 8
#define WHITE_BRUSH 0
#define BLACK_PEN 7
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_BTNFACE 15
#define COLOR_BTNTEXT 18
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define HORZRES 8
#define VERTRES 10
#define FW_NORMAL 400
#define FW_BOLD 700
#define LF_FACESIZE 32

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP;

typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, LOGFONT;

QColor ColorFromRef(COLORREF color);

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
// A bitmap's BITMAP or a font's LOGFONTW: the bytes written, 0 for another object or a smaller
// buffer.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse);
// Region results and CombineRgn's modes.
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
// `dest` becomes `a` combined with `b` (RGN_COPY: `a`); `dest` may be either of them.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
// Drawing on `dc` stays inside a copy of `region` (nullptr: anywhere the context may draw).
int SelectClipRgn(HDC dc, HRGN region);
// The window keeps the region (and deletes it), as Windows does.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
COLORREF GetSysColor(int index);
// LOGPIXELSX/Y (the screen's logical DPI), HORZRES and VERTRES of the primary screen.
int GetDeviceCaps(HDC dc, int index);

// Bitmaps: from files (BMP, PNG, ...) or from the program's bitmap resources, which are Qt
// resources named ":/bitmap/<id>.bmp" (or .png), or files registered for the id.
HBITMAP LoadBitmapFromFile(const wchar_t* path);
HBITMAP LoadBitmapResource(UINT id);
void AfxRegisterBitmapResource(UINT id, const wchar_t* path);
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTSIZE 0x0040
#define LR_LOADFROMFILE 0x0010
#define LR_CREATEDIBSECTION 0x2000
// Bitmaps (IMAGE_BITMAP) from resources or files; icons (IMAGE_ICON) from files only, each
// load a new handle for DestroyIcon. An icon needs the Qt application (nullptr before it).
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// Icons: ":/icon/<id>.ico" or ".png", one shared handle per id (never destroyed).
HICON LoadIconResource(UINT id);
// Frees an icon that LoadImageW made.
BOOL DestroyIcon(HICON icon);
#define MAKEINTRESOURCE(i) ((LPCWSTR)(ULONG_PTR)((WORD)(i)))

class CDC;

class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject() {
    if (!m_temporary) DeleteObject();
  }
  HGDIOBJ m_hObject = nullptr;
  // Wrappers made by FromHandle do not own their handle.
  bool m_temporary = false;
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // The temporary wrapper of a handle of any kind (a CBitmap, CFont, CPen or CBrush, as the
  // handle is one), such as a context hands back for the object a selection replaced.
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT id);
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height);
  int GetBitmap(BITMAP* info) const;
  CSize GetSize() const;
  HBITMAP Handle() const { return static_cast<HBITMAP>(m_hObject); }
  operator HBITMAP() const { return Handle(); }
  static CBitmap* FromHandle(HBITMAP bitmap);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTW* font) { return Attach(CreateFontIndirectW(font)); }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  static CFont* FromHandle(HFONT font);
};

class CRgn : public CGdiObject {
 public:
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr, mode);
  }
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};
