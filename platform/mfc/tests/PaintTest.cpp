// Painting through device contexts: controls that paint themselves through a memory bitmap,
// owner-drawn buttons, regions, and GDI+ drawing with a colour key, checked on grabbed pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include "platform/mfc.h"
#include "testsupport/TempFolder.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

// Three distinct backgrounds let each grabbed pixel show which handler painted it: the label's
// OnPaint, the button's DrawItem or the dialog's OnEraseBkgnd.
constexpr COLORREF kLabelBack = RGB(239, 246, 250);
constexpr COLORREF kButtonBack = RGB(200, 30, 40);
constexpr COLORREF kDialogBack = RGB(10, 120, 10);

// Registers dialog template 300 during static initialisation, before any test builds a
// CPaintDlg(300). The lambda runs once and its bool exists only to force that call.
const bool s_templates = [] {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 160;
  t.cy = 80;
  // The static sits at 0,0 with size 80 x 20 and the button at 90,50 with size 60 x 20, inside a
  // 160 x 80 dialog. Their IDs 1002 and 1003 are the ones DoDataExchange binds.
  t.items = {{1002, L"Static", L"", WS_VISIBLE, 0, 0, 80, 20},
             {1003, L"Button", L"跳过升级", WS_VISIBLE, 90, 50, 60, 20}};
  AfxRegisterDialogTemplate(300, t);
  return true;
}();

// Paints its background and text through a memory bitmap, then copies it in one go.
class CTestLabel : public CStatic {
 public:
  CString m_text = L"进度";
  // Returning TRUE without erasing leaves the whole background to OnPaint, which covers the full
  // client rectangle anyway.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    // The bitmap is made compatible with the paint context rather than with memory, so it takes
    // the window's format. It is sized to the client rectangle, so client coordinates map straight
    // onto it.
    bitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    // GetClientRect starts rc at 0,0, so the same rectangle fits both the bitmap and the final
    // BitBlt.
    memory.FillSolidRect(&rc, kLabelBack);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(RGB(0, 0, 0));
    // The stock font is only wrapped by FromHandle, not owned, so nothing here deletes it.
    memory.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    memory.DrawText(m_text, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &memory, 0, 0, SRCCOPY);
    // Reselecting the old bitmap must come before scope end. The locals are destroyed in reverse
    // order, so bitmap goes before memory and would otherwise be deleted while still selected.
    memory.SelectObject(old);
  }
};

class CTestButton : public CButton {
 public:
  // Runs when DDX_Control attaches the control, before it paints. Clearing the BS_TYPEMASK bits
  // and setting BS_OWNERDRAW routes all of its painting to DrawItem.
  void PreSubclassWindow() override { ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW); }
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    CDC* dc = CDC::FromHandle(item->hDC);
    m_drawn = true;
    // ODS_SELECTED is set while the button is held down; the click test reads this flag after
    // forcing a paint.
    m_pressed = (item->itemState & ODS_SELECTED) != 0;
    // Only rcItem is filled and no text is drawn, so every pixel of the button shows kButtonBack.
    dc->FillSolidRect(&item->rcItem, kButtonBack);
  }
  bool m_drawn = false, m_pressed = false;
};

class CPaintDlg : public CDialog {
 public:
  CPaintDlg() : CDialog(300) {}
  CTestLabel m_label;
  CTestButton m_button;
  // Binds the template's children 1002 and 1003 to these members, so their painting goes to
  // CTestLabel and CTestButton.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1002, m_label);
    DDX_Control(dx, 1003, m_button);
  }
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect rc;
    GetClientRect(&rc);
    dc->FillSolidRect(&rc, kDialogBack);
    return TRUE;
  }
};

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(Painting, ControlsPaintThroughTheirOwnHandlers) {
  CPaintDlg dlg;
  ASSERT_TRUE(dlg.Create(300));
  QWidget* widget = dlg.Widget();
  ASSERT_TRUE(widget);
  // The grab is taken only once the widget is visible, so it holds painted content.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return widget->isVisible(); }));
  QImage image = widget->grab().toImage();

  // Window rectangles come back in screen coordinates; ScreenToClient turns them into the dialog's
  // client coordinates, which the grabbed image uses.
  CRect label, button;
  dlg.m_label.GetWindowRect(&label);
  dlg.ScreenToClient(&label);
  dlg.m_button.GetWindowRect(&button);
  dlg.ScreenToClient(&button);
  // The point right - 2, top + 1 lies inside the label but away from its left-aligned text, so it
  // must be plain background.
  EXPECT_EQ(Pixel(image, label.right - 2, label.top + 1), ColorFromRef(kLabelBack));
  // Some pixel of the label's left part is dark text.
  int dark = 0;
  // Scans a 30-pixel strip from the label's left edge over its full height. Lightness under 100
  // counts as text on the light background, and more than 5 such pixels are required so a stray
  // pixel cannot pass.
  for (int x = label.left; x < label.left + 30; ++x)
    for (int y = label.top; y < label.bottom; ++y) dark += Pixel(image, x, y).lightness() < 100;
  EXPECT_GT(dark, 5);
  EXPECT_TRUE(dlg.m_button.m_drawn);
  EXPECT_EQ(Pixel(image, button.left + 3, button.top + 3), ColorFromRef(kButtonBack));
  // The bottom-left corner, at y = 78 in the 80-pixel dialog, lies outside both the label (rows 0
  // to 19) and the button (from x 90), so only the dialog's erase reaches it.
  EXPECT_EQ(Pixel(image, 2, image.height() - 2), ColorFromRef(kDialogBack));
  dlg.DestroyWindow();
}

TEST(Painting, AClickOnAnOwnerDrawnButtonPressesItAndSendsBnClicked) {
  class CClickDlg : public CPaintDlg {
   public:
    int m_clicks = 0;
    // WM_COMMAND carries the control ID in the low word and the notification code in the high
    // word; only BN_CLICKED from 1003 is counted.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
      if (LOWORD(wParam) == 1003 && HIWORD(wParam) == BN_CLICKED) {
        ++m_clicks;
        return TRUE;
      }
      return CPaintDlg::OnCommand(wParam, lParam);
    }
  } dlg;
  ASSERT_TRUE(dlg.Create(300));
  HWND button = dlg.m_button.m_hWnd;
  ::SendMessageW(button, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 3));
  // Grabbing while the mouse is still down forces DrawItem to run with ODS_SELECTED set.
  dlg.m_button.Widget()->grab();  // paints it now
  EXPECT_TRUE(dlg.m_button.m_pressed);
  ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  // A press and a release both inside the button make exactly one click.
  EXPECT_EQ(dlg.m_clicks, 1);
  ::SendMessageW(button, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 3));
  ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(500, 3));  // released outside: no click
  // x = 500 lies far beyond the 60-pixel button, so the count stays at 1.
  EXPECT_EQ(dlg.m_clicks, 1);
  dlg.DestroyWindow();
}

TEST(Painting, GdiplusDrawsScaledAndLeavesOutTheColourKey) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  // GDI+ must be started before any Gdiplus object exists; the token goes back to GdiplusShutdown
  // at the end.
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  // A 2 x 1 source: magenta (the key) and yellow, drawn 40 x 20 over blue.
  CBitmap source;
  source.CreateBitmap(2, 1);
  // Writes the two source pixels straight into the QImage behind the handle, which this layer
  // exposes.
  static_cast<HBITMAP>(source.m_hObject)->image.setPixelColor(0, 0, QColor(255, 0, 255));
  static_cast<HBITMAP>(source.m_hObject)->image.setPixelColor(1, 0, QColor(255, 255, 0));
  CBitmap target;
  target.CreateBitmap(40, 20);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(&target);
  // A blue background lets keyed pixels show as blue where nothing was drawn.
  dc.FillSolidRect(0, 0, 40, 20, RGB(0, 0, 255));
  {
    // The inner scope destroys graphics, image and key before DeleteDC and GdiplusShutdown run.
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Gdiplus::Bitmap image(source.Handle(), nullptr);
    Gdiplus::ImageAttributes key;
    // Low and high keys are equal, so only pure magenta is left out.
    key.SetColorKey(Gdiplus::Color(255, 0, 255), Gdiplus::Color(255, 0, 255));
    // Nearest neighbour turns each source pixel into a solid 20 x 20 block with no blending at the
    // seam, so the checked pixels are exact.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    // Source 0,0,2,1 is stretched onto 0,0,40,20, a factor of 20 each way. Pixel x = 5 comes from
    // source pixel 0 (keyed) and x = 35 from source pixel 1 (yellow).
    ASSERT_EQ(graphics.DrawImage(&image, Gdiplus::Rect(0, 0, 40, 20), 0, 0, 2, 1, Gdiplus::UnitPixel, &key),
              Gdiplus::Ok);
  }
  // Deleting the context first releases target, so its pixels are read while it is selected
  // nowhere.
  dc.DeleteDC();
  const QImage& pixels = static_cast<HBITMAP>(target.m_hObject)->image;
  EXPECT_EQ(pixels.pixelColor(5, 10), QColor(0, 0, 255));     // keyed: the blue stays
  EXPECT_EQ(pixels.pixelColor(35, 10), QColor(255, 255, 0));  // scaled over its half
  Gdiplus::GdiplusShutdown(token);
  // One startup followed by its matching shutdown leaves GDI+ stopped.
  EXPECT_FALSE(Gdiplus::IsStarted());
}

TEST(Painting, ARoundRegionCutsTheCornersOfAWindow) {
  CPaintDlg dlg;
  ASSERT_TRUE(dlg.Create(300));
  CRect rc;
  dlg.GetWindowRect(&rc);
  // The region is one pixel wider and taller than the window because CreateRoundRectRgn leaves out
  // its right and bottom edges. The 8 x 8 corner ellipse removes pixel 0,0. Under the Windows rule
  // the window then owns the region, so it is not deleted here.
  dlg.SetWindowRgn(CreateRoundRectRgn(0, 0, rc.Width() + 1, rc.Height() + 1, 8, 8), TRUE);
  // The test reads the window region back as the widget's mask.
  QRegion mask = dlg.Widget()->mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_TRUE(mask.contains(QPoint(rc.Width() / 2, rc.Height() / 2)));
  dlg.DestroyWindow();
}

// A frameless window with a 5-pixel frame whose paint fills through combined clip regions.
class CClipWnd : public CWnd {
 public:
  // Shrinks the proposed client rectangle by 5 on every side. That makes a 5-pixel non-client
  // frame and puts the client origin at window 5,5.
  void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) override {
    RECT& r = params->rgrc[0];
    r.left += 5, r.top += 5, r.right -= 5, r.bottom -= 5;
  }
  // Erases to white, so every point the clips leave out stays white.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect rc;
    GetClientRect(&rc);
    dc->FillSolidRect(&rc, RGB(255, 255, 255));
    return TRUE;
  }
  void OnPaint() override {
    CPaintDC dc(this);
    // Two squares joined, one reaching far into the frame; a square with a hole.
    CRgn first, second, outside, joined, ring, hole;
    first.CreateRectRgn(0, 0, 20, 20);
    second.CreateRectRgn(10, 10, 40, 40);
    outside.CreateRectRgn(-50, -50, 3, 3);
    // An empty destination region, which CombineRgn overwrites.
    joined.CreateRectRgn(0, 0, 0, 0);
    // Each CombineRgn result is recorded in call order. Two overlapping squares make a shape that
    // no single rectangle describes, hence COMPLEXREGION.
    m_kinds.push_back(joined.CombineRgn(&first, &second, RGN_OR));
    // The region being combined is also a source. outside reaches into negative client
    // coordinates, which lie in the frame.
    m_kinds.push_back(joined.CombineRgn(&joined, &outside, RGN_OR));
    // The clip works in client coordinates and stays inside the client area, so the frame part of
    // outside is never painted.
    dc.SelectClipRgn(&joined);
    // A fill far larger than the window, so only the clip decides what turns red.
    dc.FillSolidRect(-100, -100, 1000, 1000, RGB(255, 0, 0));
    ring.CreateRectRgn(60, 0, 100, 40);
    hole.CreateRectRgn(70, 10, 90, 30);
    // A 40 x 40 square minus a 20 x 20 hole leaves a ring, again complex.
    m_kinds.push_back(ring.CombineRgn(&ring, &hole, RGN_DIFF));
    dc.SelectClipRgn(&ring);
    dc.FillSolidRect(-100, -100, 1000, 1000, RGB(0, 0, 255));
    // Clearing the clip leaves the context unclipped for any later drawing.
    dc.SelectClipRgn(nullptr);
  }
  // Collects the CombineRgn results of every paint, three per call; the test expects exactly one
  // paint.
  std::vector<int> m_kinds;
};

TEST(Painting, ClipRegionsCombineAndAPaintNeverLeavesItsClientArea) {
  CClipWnd wnd;
  // A 130 x 60 window leaves a 120 x 50 client area inside the 5-pixel frame.
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 130, 60, nullptr, nullptr));
  QImage image = wnd.Widget()->grab().toImage();
  // Adds the 5-pixel frame to turn client coordinates into coordinates of the grabbed whole-window
  // image.
  auto at = [&](int clientX, int clientY) { return image.pixelColor(clientX + 5, clientY + 5); };
  const QColor red(255, 0, 0), blue(0, 0, 255), white(255, 255, 255);
  struct Case {
    int x, y;
    QColor want;
    // clang-format off
  } cases[] = {
      {2, 2, red}, {15, 15, red}, {35, 35, red},  // the joined squares
      {35, 5, white}, {5, 35, white},             // beside them
      {-3, -3, QColor(180, 180, 180)},            // the frame: outside the paint, though in the region
      {62, 2, blue}, {80, 20, white}, {98, 38, blue}, {110, 20, white},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.want) << c.x << "," << c.y;
  // All three combinations, the joined squares twice and the ring once, give non-rectangular
  // results.
  EXPECT_EQ(wnd.m_kinds, (std::vector<int>{COMPLEXREGION, COMPLEXREGION, COMPLEXREGION}));
  wnd.DestroyWindow();
}

}  // namespace

namespace {

TEST(Bitmaps, FromFilesWithWindowsPathsAndFromResources) {
  testsupport::CTempFolder temp("mfc-bitmaps");
  const QString folder = QString::fromStdString(temp.Native());
  // The folder is created as LiveUpdate, but the path below spells it liveupdate with backslashes.
  // The load succeeds only if both are mapped onto the real file.
  ASSERT_TRUE(QDir().mkpath(folder + "/res/LiveUpdate"));
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(QColor(12, 34, 56));
  ASSERT_TRUE(picture.save(folder + "/res/LiveUpdate/splash_file.bmp"));

  // A Windows path: backslashes, and a folder named in another letter case.
  std::wstring windowsPath = folder.toStdWString() + L"\\res\\liveupdate\\splash_file.bmp";
  // With LR_LOADFROMFILE the string names a file, so no module handle is needed.
  auto* fromFile = static_cast<HBITMAP>(LoadImageW(nullptr, windowsPath.c_str(), IMAGE_BITMAP, 0, 0,
                                                   LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
  ASSERT_TRUE(fromFile);
  CBitmap file;
  // Attach makes file own the handle, so it is deleted when file goes out of scope.
  file.Attach(fromFile);
  BITMAP info{};
  ASSERT_TRUE(file.GetBitmap(&info));
  EXPECT_EQ(info.bmWidth, 6);
  EXPECT_EQ(info.bmHeight, 4);

  // Maps resource ID 129 to the file, so LoadBitmap(129) reads the same 6 x 4 picture.
  AfxRegisterBitmapResource(129, windowsPath.c_str());
  CBitmap resource;
  ASSERT_TRUE(resource.LoadBitmap(129));
  EXPECT_EQ(resource.Handle()->image.pixelColor(1, 1), QColor(12, 34, 56));
  CBitmap missing;
  // 4242 was never registered, so the load fails.
  EXPECT_FALSE(missing.LoadBitmap(4242));
  EXPECT_EQ(LoadImageW(nullptr, L"C:\\no\\such.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  QDir(folder).removeRecursively();
}

TEST(Icons, FromAnIconFileEachLoadIsItsOwnHandleAndAMissingFileGivesNone) {
  // The process id in the name keeps concurrent test processes out of each other's folders.
  QString folder = QString::fromStdString(::testing::TempDir()) + QString("mfc-icons-%1").arg(getpid());
  ASSERT_TRUE(QDir().mkpath(folder + "/res"));
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(200, 10, 10));
  ASSERT_TRUE(picture.save(folder + "/res/Main.ico"));

  // Res differs in case from the res folder that was created.
  std::wstring path = folder.toStdWString() + L"\\Res\\Main.ico";
  auto* first = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  auto* second = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_TRUE(first && second);
  // Two loads of one file give two handles, and each is destroyed once below.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->icon->pixmap(16, 16).toImage().pixelColor(8, 8), QColor(200, 10, 10));
  EXPECT_TRUE(DestroyIcon(first));
  EXPECT_TRUE(DestroyIcon(second));
  EXPECT_FALSE(DestroyIcon(nullptr));
  EXPECT_EQ(LoadImageW(nullptr, L"C:\\no\\Main.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  // Without LR_LOADFROMFILE the string would have to name a resource, and none is registered for
  // it.
  EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, 0), nullptr);  // only from files
  QDir(folder).removeRecursively();
}

}  // namespace
