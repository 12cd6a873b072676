/*
 * GDI objects are emulated over Qt. Handles are heap structs that hold a QFont, QBrush, QPen,
 * QRegion, QImage or QIcon, and DeleteObject frees them but refuses stock objects. Bitmaps and
 * icons load from files or from Qt resources named by id, and registered paths take precedence for
 * bitmaps. The MFC wrapper classes attach a handle and free it through DeleteObject, while
 * FromHandle hands out per-thread temporary wrappers that stay until DeleteObject frees their
 * handle.
 */
#include "platform/mfc/gdi.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QIcon>
#include <QPixmap>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win32/paths.h"
#include "platform/win32/text.h"

QColor ColorFromRef(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

namespace {

template <class T>
T* MakeStock() {
  T* object = new T();
  // Marked stock so that DeleteObject refuses it and it lives for the whole process.
  object->stock = true;
  return object;
}

// One lock guards both the registered bitmap paths and the icon cache.
std::mutex& ResourceMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}
std::map<UINT, std::wstring>& BitmapFiles() {
  static std::map<UINT, std::wstring> s_files;
  return s_files;
}

// Temporary wrappers of FromHandle, one per handle, dropped when the handle is deleted.
std::map<HGDIOBJ, std::unique_ptr<CGdiObject>>& Temporaries() {
  // The map is per thread, so wrappers are never shared between threads and need no lock.
  thread_local std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> s_temporaries;
  return s_temporaries;
}

template <class T>
T* TemporaryFor(HGDIOBJ handle) {
  if (!handle) return nullptr;
  auto& slot = Temporaries()[handle];
  // A memory context's own first bitmap goes without DeleteObject, so its address may come
  // back as a handle of another kind: the wrapper follows the handle's kind.
  if (!dynamic_cast<T*>(slot.get())) {
    auto wrapper = std::make_unique<T>();
    wrapper->m_hObject = handle;
    wrapper->m_temporary = true;
    slot = std::move(wrapper);
  }
  return dynamic_cast<T*>(slot.get());
}

}  // namespace

HGDIOBJ GetStockObject(int index) {
  // Each stock object is built on the first call; DEFAULT_GUI_FONT copies the application font as
  // it is at that moment.
  static HFONT guiFont = [] {
    HFONT font = MakeStock<HFONT__>();
    font->font = QApplication::font();
    return font;
  }();
  static HBRUSH nullBrush = [] {
    HBRUSH brush = MakeStock<HBRUSH__>();
    brush->brush = Qt::NoBrush;
    return brush;
  }();
  static HBRUSH whiteBrush = [] {
    HBRUSH brush = MakeStock<HBRUSH__>();
    brush->brush = QBrush(Qt::white);
    return brush;
  }();
  static HPEN nullPen = [] {
    HPEN pen = MakeStock<HPEN__>();
    pen->pen = Qt::NoPen;
    return pen;
  }();
  static HPEN blackPen = [] {
    HPEN pen = MakeStock<HPEN__>();
    pen->pen = QPen(Qt::black, 1);
    return pen;
  }();
  switch (index) {
    case DEFAULT_GUI_FONT: return guiFont;
    case NULL_BRUSH: return nullBrush;
    case WHITE_BRUSH: return whiteBrush;
    case NULL_PEN: return nullPen;
    case BLACK_PEN: return blackPen;
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  // Null and stock handles fail with FALSE and stay alive.
  if (!object || object->stock) return FALSE;
  // The temporary wrapper is dropped first, so a later handle at the same address gets a fresh
  // one.
  Temporaries().erase(object);
  delete object;
  return TRUE;
}

namespace {

// A font's LOGFONT, as a window's font is read to make a variant of it (the link's underline).
int GetFontObject(const HFONT__& font, int size, LOGFONTW* logFont) {
  // A buffer smaller than a LOGFONTW gives 0, which GetObjectW reports as failure.
  if (!logFont || size < static_cast<int>(sizeof(LOGFONTW))) return 0;
  *logFont = LOGFONTW{};
  // Negative: the character height in pixels, as CreateFontIndirectW takes it back.
  logFont->lfHeight = -QFontInfo(font.font).pixelSize();
  logFont->lfWeight = font.font.bold() ? FW_BOLD : FW_NORMAL;
  logFont->lfItalic = font.font.italic();
  logFont->lfUnderline = font.font.underline();
  logFont->lfStrikeOut = font.font.strikeOut();
  // The face name is cut to LF_FACESIZE - 1 characters, and the zeroed struct supplies the
  // terminator.
  const std::wstring face = font.font.family().toStdWString().substr(0, LF_FACESIZE - 1);
  std::copy(face.begin(), face.end(), logFont->lfFaceName);
  return sizeof(LOGFONTW);
}

}  // namespace

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  // Fonts fill a LOGFONTW and bitmaps fill a BITMAP from the image; any other handle, or a short
  // or null buffer, gives 0.
  if (auto* font = dynamic_cast<HFONT__*>(object)) return GetFontObject(*font, size, static_cast<LOGFONTW*>(out));
  auto* bitmap = dynamic_cast<HBITMAP__*>(object);
  if (!bitmap || !out || size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP* info = static_cast<BITMAP*>(out);
  *info = BITMAP{};
  info->bmWidth = bitmap->image.width();
  info->bmHeight = bitmap->image.height();
  info->bmWidthBytes = bitmap->image.bytesPerLine();
  info->bmPlanes = 1;
  // LoadBitmapFromFile and CreateBitmap keep RGB32 images, four bytes per pixel in one plane;
  // bmBits points into the image itself.
  info->bmBitsPixel = 32;
  info->bmBits = bitmap->image.bits();
  return sizeof(BITMAP);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new HBRUSH__();
  brush->brush = QBrush(ColorFromRef(color));
  return brush;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto* pen = new HPEN__();
  // Any other style draws a solid line.
  Qt::PenStyle qtStyle = style == PS_DASH   ? Qt::DashLine
                         : style == PS_DOT  ? Qt::DotLine
                         : style == PS_NULL ? Qt::NoPen
                                            : Qt::SolidLine;
  // A width of 0 or less becomes 1 pixel, as a Windows pen of width 0 is one pixel wide.
  pen->pen = QPen(QBrush(ColorFromRef(color)), std::max(width, 1), qtStyle, Qt::FlatCap, Qt::MiterJoin);
  return pen;
}

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
  if (!logFont) return nullptr;
  auto* font = new HFONT__();
  font->font = QFont(QString::fromWCharArray(logFont->lfFaceName));
  // A negative height is the character height in pixels, a positive one the cell height.
  int height = logFont->lfHeight < 0 ? -logFont->lfHeight : logFont->lfHeight * 4 / 5;
  if (height > 0) font->font.setPixelSize(height);
  // Weight 0 keeps the default; from FW_BOLD up the font is bold, and anything lower is normal.
  if (logFont->lfWeight > 0) font->font.setWeight(logFont->lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
  font->font.setItalic(logFont->lfItalic);
  font->font.setUnderline(logFont->lfUnderline);
  font->font.setStrikeOut(logFont->lfStrikeOut);
  return font;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* region = new HRGN__();
  // Right and bottom are exclusive, so (0,0,10,5) is 10 by 5 pixels.
  region->region = QRegion(left, top, right - left, bottom - top);
  return region;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse) {
  auto* region = new HRGN__();
  // Windows leaves out the right and bottom edges of the given rectangle.
  QPainterPath path;
  // Qt takes radii and Windows takes ellipse sizes, hence the halving; an 8 by 8 ellipse rounds
  // the corners with radius 4.
  path.addRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), widthEllipse / 2.0, heightEllipse / 2.0);
  // The filled outline becomes a polygon region, so the curved corners are made of straight
  // segments.
  region->region = QRegion(path.toFillPolygon().toPolygon());
  return region;
}

int RegionKind(const QRegion& region) {
  if (region.isEmpty()) return NULLREGION;
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  // RGN_COPY needs only `a`; every other mode needs both sources and a known mode, or it gives
  // RGN_ERROR.
  if (!dest || !a || (mode != RGN_COPY && !b)) return RGN_ERROR;
  switch (mode) {
    case RGN_AND: dest->region = a->region.intersected(b->region); break;
    case RGN_OR: dest->region = a->region.united(b->region); break;
    case RGN_XOR: dest->region = a->region.xored(b->region); break;
    case RGN_DIFF: dest->region = a->region.subtracted(b->region); break;
    case RGN_COPY: dest->region = a->region; break;
    default: return RGN_ERROR;
  }
  return RegionKind(dest->region);
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  QWidget* widget = win32::WidgetFromHandle(hwnd);
  if (!widget) return 0;
  // A null region removes the mask, so the whole window is visible again.
  if (region) widget->setMask(region->region);
  else widget->clearMask();
  if (redraw) widget->update();
  // The region is freed here, as Windows frees it after a successful SetWindowRgn, so callers must
  // not use or delete it afterwards.
  DeleteObject(region);
  return 1;
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    default: return RGB(0, 0, 0);
  }
}

HBITMAP LoadBitmapFromFile(const wchar_t* path) {
  if (!path || !*path) return nullptr;
  // Qt resources (":/...") as they are; installation paths by the layer's Windows path rules.
  QString name = path[0] == L':' ? QString::fromWCharArray(path)
                                 : QString::fromStdString(win32::ToNativePath(std::wstring_view(path)));
  QImage image(name);
  if (image.isNull()) return nullptr;
  auto* bitmap = new HBITMAP__();
  // Converted so that each loaded bitmap is 32-bit RGB, whatever the file's format.
  bitmap->image = image.convertToFormat(QImage::Format_RGB32);
  return bitmap;
}

void AfxRegisterBitmapResource(UINT id, const wchar_t* path) {
  std::lock_guard<std::mutex> lock(ResourceMutex());
  // A null path is kept as empty, so the id then loads nothing rather than falling back to the Qt
  // resources; a later call for the same id replaces the path.
  BitmapFiles()[id] = path ? path : L"";
}

HBITMAP LoadBitmapResource(UINT id) {
  {
    std::lock_guard<std::mutex> lock(ResourceMutex());
    auto it = BitmapFiles().find(id);
    // The lock is held while the file loads, so registrations wait for it.
    if (it != BitmapFiles().end()) return LoadBitmapFromFile(it->second.c_str());
  }
  // Unregistered ids look for :/bitmap/<id>.bmp, then .png.
  for (const char* ext : {".bmp", ".png"}) {
    QString name = QString(":/bitmap/%1%2").arg(id).arg(ext);
    if (QFile::exists(name)) return LoadBitmapFromFile(name.toStdWString().c_str());
  }
  return nullptr;
}

namespace {

HICON LoadIconFromFile(const wchar_t* path) {
  // A Qt image made before the application exists aborts the process.
  if (!path || !*path || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  QString name = QString::fromStdString(win32::ToNativePath(std::wstring_view(path)));
  QPixmap pixmap(name);
  if (pixmap.isNull()) return nullptr;
  return new HICON__{new QIcon(pixmap)};
}

}  // namespace

HANDLE LoadImageW(HINSTANCE, LPCWSTR name, UINT type, int, int, UINT flags) {
  if (type == IMAGE_ICON) {
    // Integer ids (below 0x10000, as MAKEINTRESOURCE values) are not loaded as icons; only file
    // names with LR_LOADFROMFILE are.
    bool fromFile = reinterpret_cast<uintptr_t>(name) >= 0x10000 && (flags & LR_LOADFROMFILE);
    return fromFile ? LoadIconFromFile(name) : nullptr;
  }
  if (type != IMAGE_BITMAP) return nullptr;
  auto id = reinterpret_cast<uintptr_t>(name);
  // Bitmap ids go to LoadBitmapResource; a bitmap name without LR_LOADFROMFILE gives nullptr.
  if (id < 0x10000) return LoadBitmapResource(static_cast<UINT>(id));
  return (flags & LR_LOADFROMFILE) ? LoadBitmapFromFile(name) : nullptr;
}

// As Windows shares an icon loaded from a resource, one handle per id serves every caller.
HICON LoadIconResource(UINT id) {
  static auto* s_icons = new std::map<UINT, HICON>();  // for the process's whole life
  std::lock_guard<std::mutex> lock(ResourceMutex());
  // operator[] leaves a null entry for an id that is not found, so later calls search the
  // resources again.
  if (HICON icon = (*s_icons)[id]) return icon;
  for (const char* ext : {".ico", ".png"}) {
    QString name = QString(":/icon/%1%2").arg(id).arg(ext);
    // :/icon/<id>.ico is tried before .png, and the handle found is cached under the id.
    if (QFile::exists(name)) return (*s_icons)[id] = new HICON__{new QIcon(name)};
  }
  return nullptr;
}

BOOL DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  delete icon->icon;
  delete icon;
  return TRUE;
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object) return FALSE;
  // Any handle already held is freed first; a null handle fails and keeps the current one.
  DeleteObject();
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // The handle is detached before deleting, so the wrapper never keeps a freed handle, even when
  // ::DeleteObject refuses a stock object.
  HGDIOBJ object = Detach();
  return ::DeleteObject(object);
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(LoadBitmapResource(id)); }

BOOL CBitmap::CreateBitmap(int width, int height) {
  auto* bitmap = new HBITMAP__();
  // Sizes below 1 become 1, so a 0 by 0 request gives a 1 by 1 black bitmap.
  bitmap->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  bitmap->image.fill(Qt::black);
  return Attach(bitmap);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) { return CreateBitmap(width, height); }

int CBitmap::GetBitmap(BITMAP* info) const { return GetObjectW(m_hObject, sizeof(BITMAP), info); }

CSize CBitmap::GetSize() const {
  auto* bitmap = static_cast<HBITMAP__*>(m_hObject);
  return bitmap ? CSize(bitmap->image.width(), bitmap->image.height()) : CSize();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  // The handle's own kind picks the wrapper class, and an unknown kind gets a plain CGdiObject.
  if (dynamic_cast<HBITMAP__*>(object)) return TemporaryFor<CBitmap>(object);
  if (dynamic_cast<HFONT__*>(object)) return TemporaryFor<CFont>(object);
  if (dynamic_cast<HPEN__*>(object)) return TemporaryFor<CPen>(object);
  if (dynamic_cast<HBRUSH__*>(object)) return TemporaryFor<CBrush>(object);
  return TemporaryFor<CGdiObject>(object);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return TemporaryFor<CBitmap>(bitmap); }

CFont* CFont::FromHandle(HFONT font) { return TemporaryFor<CFont>(font); }
