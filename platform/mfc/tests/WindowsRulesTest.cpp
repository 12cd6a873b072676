// The members of the layer that the suite calls and no other test reaches, each held to the
// Windows or MFC rule its callers rely on: one row per rule, drawn into a memory context where
// the rule is about pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cwchar>
#include <functional>

#include "platform/mfc.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory context drawing into a white 20 x 20 bitmap; Pixel reads the bitmap once the
// drawing is done (the bitmap leaves the context first, as GDI wants before reading it).
class CCanvas {
 public:
  // The bitmap is selected before the white fill, so every pixel starts white and any drawing
  // shows against it.
  CCanvas() {
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap.CreateBitmap(20, 20);
    m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, 20, 20, kWhite);
  }
  CDC& Dc() { return m_dc; }
  QColor Pixel(int x, int y) {
    // Deletes the context so the bitmap is selected nowhere; all drawing on a canvas must come
    // before its first Pixel call.
    m_dc.DeleteDC();
    return m_bitmap.Handle()->image.pixelColor(x, y);
  }

 private:
  // Declared before m_dc, so it is destroyed after it, since members are destroyed in reverse
  // order.
  CBitmap m_bitmap;  // outlives the context it is selected into
  CDC m_dc;
};

// rule names the row for SCOPED_TRACE; holds runs that row's checks.
struct WindowsRule {
  const char* rule;
  std::function<void()> holds;
};

const WindowsRule kRules[] = {
    {"IsRectEmpty is true when the right edge is not right of the left one or the bottom not below the top",
     [] {
       EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());
       // Zero width counts as empty.
       EXPECT_TRUE(CRect(5, 0, 5, 10).IsRectEmpty());
       // A bottom above the top counts as empty.
       EXPECT_TRUE(CRect(0, 7, 10, 3).IsRectEmpty());
     }},
    {"SetRectEmpty makes all four edges zero",
     [] {
       CRect rect(3, 4, 5, 6);
       rect.SetRectEmpty();
       EXPECT_EQ(rect, CRect(0, 0, 0, 0));
     }},
    {"Sizes and points are equal when both of their coordinates are",
     [] {
       EXPECT_TRUE(CSize(2, 3) == CSize(2, 3));
       EXPECT_FALSE(CSize(2, 3) == CSize(3, 2));
       EXPECT_TRUE(CPoint(4, 5) == CPoint(4, 5));
       EXPECT_FALSE(CPoint(4, 5) == CPoint(4, 6));
     }},
    {"MoveTo hands back the current position it replaces",
     [] {
       CCanvas canvas;
       canvas.Dc().MoveTo(3, 4);
       EXPECT_EQ(canvas.Dc().MoveTo(7, 8), CPoint(3, 4));
     }},
    {"LineTo draws up to its end point but leaves that pixel out, and moves the current position there",
     [] {
       CCanvas canvas;
       canvas.Dc().MoveTo(2, 5);
       // The default 1-pixel black pen draws x 2 to 9; x 10 stays white.
       canvas.Dc().LineTo(10, 5);
       EXPECT_EQ(canvas.Dc().MoveTo(0, 0), CPoint(10, 5));
       EXPECT_EQ(canvas.Pixel(2, 5), QColor(Qt::black));
       EXPECT_EQ(canvas.Pixel(9, 5), QColor(Qt::black));
       EXPECT_EQ(canvas.Pixel(10, 5), QColor(Qt::white));
     }},
    {"Polyline neither starts at nor moves the current position",
     [] {
       CCanvas canvas;
       canvas.Dc().MoveTo(15, 15);
       // Pixel 12,12 lies on the line from the current position 15,15 to the first point 2,2, so
       // white there shows no segment started from the current position.
       const POINT points[] = {{2, 2}, {8, 2}, {8, 8}};
       EXPECT_TRUE(canvas.Dc().Polyline(points, 3));
       EXPECT_EQ(canvas.Dc().MoveTo(0, 0), CPoint(15, 15));
       EXPECT_EQ(canvas.Pixel(5, 2), QColor(Qt::black));
       EXPECT_EQ(canvas.Pixel(8, 5), QColor(Qt::black));
       EXPECT_EQ(canvas.Pixel(12, 12), QColor(Qt::white));  // nothing from (15, 15)
     }},
    {"FillRect fills the left and top edges of the rectangle but not the right and bottom ones",
     [] {
       CCanvas canvas;
       CBrush red;
       red.CreateSolidBrush(kRed);
       // Covers x 2 to 5 and y 3 to 7. Pixels 6,5 on the right edge and 4,8 on the bottom edge
       // stay white.
       const CRect area(2, 3, 6, 8);
       canvas.Dc().FillRect(&area, &red);
       EXPECT_EQ(canvas.Pixel(2, 3), QColor(Qt::red));
       EXPECT_EQ(canvas.Pixel(5, 7), QColor(Qt::red));
       EXPECT_EQ(canvas.Pixel(6, 5), QColor(Qt::white));
       EXPECT_EQ(canvas.Pixel(4, 8), QColor(Qt::white));
     }},
    {"StretchBlt scales the source rectangle onto the destination rectangle",
     [] {
       CCanvas source, target;
       source.Dc().FillSolidRect(0, 0, 2, 2, kRed);
       // A 2 x 2 source stretched to 8 x 8 at 4,4 scales by 4, filling 4 to 11; 12,12 is just past
       // it.
       EXPECT_TRUE(target.Dc().StretchBlt(4, 4, 8, 8, &source.Dc(), 0, 0, 2, 2, SRCCOPY));
       EXPECT_EQ(target.Pixel(4, 4), QColor(Qt::red));
       EXPECT_EQ(target.Pixel(11, 11), QColor(Qt::red));
       EXPECT_EQ(target.Pixel(12, 12), QColor(Qt::white));
     }},
    {"SelectObject hands back the pen it replaced, so selecting that back restores the pen before",
     [] {
       CCanvas canvas;
       CPen red(PS_SOLID, 1, kRed);
       CGdiObject* replaced = canvas.Dc().SelectObject(&red);
       EXPECT_NE(replaced, nullptr);
       // Selecting back the replaced default pen makes the line black, not red.
       canvas.Dc().SelectObject(replaced);
       canvas.Dc().MoveTo(0, 1);
       canvas.Dc().LineTo(5, 1);
       EXPECT_EQ(canvas.Pixel(2, 1), QColor(Qt::black));
     }},
    {"SelectObject hands back the brush it replaced",
     [] {
       CCanvas canvas;
       CBrush red;
       red.CreateSolidBrush(kRed);
       CBrush blue;
       blue.CreateSolidBrush(RGB(0, 0, 255));
       canvas.Dc().SelectObject(&red);
       CGdiObject* replaced = canvas.Dc().SelectObject(&blue);
       ASSERT_NE(replaced, nullptr);
       EXPECT_EQ(replaced->m_hObject, red.m_hObject);
       // The stock brush replaces blue before the local brushes, declared after canvas, are
       // destroyed while still selected.
       canvas.Dc().SelectStockObject(WHITE_BRUSH);
     }},
    {"SelectStockObject hands back the object it replaced",
     [] {
       CCanvas canvas;
       CPen red(PS_SOLID, 1, kRed);
       canvas.Dc().SelectObject(&red);
       // Selecting the stock pen also takes red out of the context before red is destroyed.
       CGdiObject* replaced = canvas.Dc().SelectStockObject(BLACK_PEN);
       ASSERT_NE(replaced, nullptr);
       EXPECT_EQ(replaced->m_hObject, red.m_hObject);
     }},
    {"RestoreDC(-1) brings back the pen and text colour of the last SaveDC, whose number it hands out",
     [] {
       CCanvas canvas;
       CPen red(PS_SOLID, 1, kRed);
       // SaveDC numbers each saved state with a positive level.
       const int saved = canvas.Dc().SaveDC();
       EXPECT_GT(saved, 0);
       canvas.Dc().SelectObject(&red);
       canvas.Dc().SetTextColor(kRed);
       // -1 restores the most recent save.
       EXPECT_TRUE(canvas.Dc().RestoreDC(-1));
       // SetTextColor returns the previous colour; black shows that red was undone.
       EXPECT_EQ(canvas.Dc().SetTextColor(kWhite), RGB(0, 0, 0));
       canvas.Dc().MoveTo(0, 1);
       canvas.Dc().LineTo(5, 1);
       EXPECT_EQ(canvas.Pixel(2, 1), QColor(Qt::black));
     }},
    {"RestoreDC of a state that was never saved fails",
     [] {
       CCanvas canvas;
       EXPECT_FALSE(canvas.Dc().RestoreDC(1));
       EXPECT_FALSE(canvas.Dc().RestoreDC(-1));
       const int saved = canvas.Dc().SaveDC();
       // Only level saved exists, so saved + 1 fails while saved itself succeeds.
       EXPECT_FALSE(canvas.Dc().RestoreDC(saved + 1));
       EXPECT_TRUE(canvas.Dc().RestoreDC(saved));
     }},
    {"GetTextExtent measures in the selected font: a larger font gives a larger extent",
     [] {
       CCanvas canvas;
       LOGFONTW small{}, large{};
       // A negative lfHeight asks for a character height of 10 pixels, and the large font for 30.
       small.lfHeight = -10;
       large.lfHeight = -30;
       CFont smallFont, largeFont;
       smallFont.CreateFontIndirect(&small);
       largeFont.CreateFontIndirect(&large);
       canvas.Dc().SelectObject(&smallFont);
       const CSize smallExtent = canvas.Dc().GetTextExtent(L"青川 PK");
       canvas.Dc().SelectObject(&largeFont);
       const CSize largeExtent = canvas.Dc().GetTextExtent(L"青川 PK");
       EXPECT_GT(smallExtent.cx, 0);
       EXPECT_GT(largeExtent.cx, smallExtent.cx);
       EXPECT_GT(largeExtent.cy, smallExtent.cy);
       // The stock font replaces the local fonts before they are destroyed.
       canvas.Dc().SelectStockObject(DEFAULT_GUI_FONT);
     }},
    {"GetObject of a font fills its LOGFONT: the face, the character height and the weight it was made with",
     [] {
       LOGFONTW given{};
       given.lfHeight = -15;
       given.lfWeight = FW_BOLD;
       given.lfUnderline = TRUE;
       std::wcscpy(given.lfFaceName, L"WenQuanYi Micro Hei");
       CFont font;
       ASSERT_TRUE(font.CreateFontIndirect(&given));
       LOGFONTW got{};
       // Returns the number of bytes written, the full LOGFONTW.
       EXPECT_EQ(GetObjectW(font, sizeof(got), &got), static_cast<int>(sizeof(LOGFONTW)));
       EXPECT_STREQ(got.lfFaceName, L"WenQuanYi Micro Hei");
       EXPECT_EQ(got.lfHeight, -15);
       EXPECT_EQ(got.lfWeight, FW_BOLD);
       EXPECT_TRUE(got.lfUnderline);
       EXPECT_FALSE(got.lfItalic);
       // A buffer one byte short gives 0.
       EXPECT_EQ(GetObjectW(font, sizeof(got) - 1, &got), 0);  // too small a buffer
     }},
    {"GetObject of the stock GUI font names its face and a character height",
     [] {
       LOGFONTW got{};
       EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(got), &got), static_cast<int>(sizeof(LOGFONTW)));
       EXPECT_NE(got.lfFaceName[0], L'\0');
       // A negative height means a character height rather than a cell height.
       EXPECT_LT(got.lfHeight, 0);
     }},
    {"GetSysColor gives Windows' colours: a white window, a 240 grey button face and black texts",
     [] {
       EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
       EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
       EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
       EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
     }},
    {"Detach hands the handle over: the object no longer deletes it, its new owner does",
     [] {
       HGDIOBJ handle = nullptr;
       {
         CPen pen(PS_SOLID, 1, kRed);
         // Detach returns the handle and clears m_hObject, so the pen's destructor leaves it alone
         // and DeleteObject here succeeds.
         handle = pen.Detach();
         EXPECT_EQ(pen.m_hObject, nullptr);
       }
       EXPECT_TRUE(DeleteObject(handle));
     }},
    {"FromHandle gives one wrapper per bitmap, which does not own it",
     [] {
       CBitmap bitmap;
       bitmap.CreateBitmap(4, 4);
       CBitmap* wrapper = CBitmap::FromHandle(bitmap);
       // Repeated FromHandle calls on the same handle return the same wrapper. m_temporary marks
       // it as one that does not own the handle.
       EXPECT_EQ(wrapper, CBitmap::FromHandle(bitmap));
       EXPECT_EQ(wrapper->m_hObject, bitmap.m_hObject);
       EXPECT_TRUE(wrapper->m_temporary);
     }},
    {"A GDI+ bitmap made from no GDI bitmap reports InvalidParameter and draws nothing",
     [] {
       CCanvas canvas;
       // A null handle still yields an object that carries the error status; both heap objects are
       // deleted below.
       Gdiplus::Bitmap* none = Gdiplus::Bitmap::FromHBITMAP(nullptr, nullptr);
       EXPECT_EQ(none->GetLastStatus(), Gdiplus::InvalidParameter);
       Gdiplus::Graphics* graphics = Gdiplus::Graphics::FromHDC(canvas.Dc());
       EXPECT_EQ(graphics->DrawImage(none, Gdiplus::Rect(0, 0, 5, 5)), Gdiplus::InvalidParameter);
       delete graphics;
       delete none;
     }},
    {"AFX_MANAGE_STATE makes its state current for its scope and hands the previous one back",
     [] {
       AFX_MODULE_STATE* before = AfxGetModuleState();
       {
         // The macro declares a scoped object, so leaving the braces restores the earlier state.
         AFX_MANAGE_STATE(AfxGetAppModuleState());
         EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
       }
       EXPECT_EQ(AfxGetModuleState(), before);
     }},
    {"GetLength is the file's size in bytes and leaves the file position where it was",
     [] {
       testsupport::CTempFolder dir("mfc-rules");
       dir.Write("length.bin", "0123456789");
       CFile file;
       ASSERT_TRUE(file.Open(dir.Wide("length.bin").c_str(), CFile::modeRead));
       char first[4] = {};
       // After reading 3 bytes the position is 3. Reading '3' next proves GetLength left it there.
       ASSERT_EQ(file.Read(first, 3), 3u);
       EXPECT_EQ(file.GetLength(), 10u);
       char next = 0;
       ASSERT_EQ(file.Read(&next, 1), 1u);
       EXPECT_EQ(next, '3');
     }},
};

TEST(WindowsRules, TheMembersTheSuiteCallsKeepTheirWindowsRules) {
  for (const WindowsRule& rule : kRules) {
    // Attaches the rule's text to any failure raised inside holds.
    SCOPED_TRACE(rule.rule);
    rule.holds();
  }
}

}  // namespace
