// MiscKit's GUI part in process, on the offscreen platform: DPI answers and scaling, the
// light canvas's pixels and the frame centre's routing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <climits>
#include <map>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "MiscKit.h"
#include "platform/mfc/gdi.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"

namespace {

// The tests make windows: the program has the Qt application.
const bool s_qt = testsupport::UseQtTestApplication();

// The expected values are value*dpi/96 rounded half away from zero, as MulDiv rounds. For example,
// 310*120/96 = 387.5 gives 388 and -387.5 gives -388. INT_MAX*960 leaves the int range, where -1
// is expected.
TEST(MiscKitDpi, ScaleRoundsHalfAwayFromZeroAsMulDiv) {
  struct Case {
    int dpi, value, scaled;
  };
  // clang-format off
  const Case cases[] = {
      {96, 310, 310},   {120, 310, 388},  // 387.5
      {144, 310, 465},  {120, -310, -388}, {120, 1, 1},  // 1.25
      {144, 1, 2},                                        // 1.5
      {168, 2, 4},                                        // 3.5
      {120, 3, 4},                                        // 3.75
      {96, 0, 0},       {192, 22, 44},    {960, INT_MAX, -1},  // beyond an int: MulDiv's -1
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(QZDPI::Scale(c.dpi, c.value), c.scaled) << c.dpi << " " << c.value;
}

// The screen's own DPI is read first with MISCKIT_DPI unset. The table then expects the variable
// to win only for numbers from 48 through 960; 47, 961, letters and an empty value fall back to
// the screen's DPI.
TEST(MiscKitDpi, MisckitDpiOverridesTheScreenOnlyWithAUsableValue) {
  int screenDpi = 0;  // the screen's own, on a scale step
  {
    testsupport::CScopedEnv unset("MISCKIT_DPI", std::nullopt);
    screenDpi = QZDPI::GetMainMonitorDPI();
  }
  // The answer is expected on a multiple of 24 and within half a step (12) of Qt's logical DPI.
  // For example, Qt's 101 fits 96 but not 120.
  EXPECT_EQ(screenDpi % 24, 0);
  EXPECT_LE(std::abs(screenDpi - QGuiApplication::primaryScreen()->logicalDotsPerInchX()), 12);
  // A dialog-class popup gives GetDPIofMonitorFromWindow a real window. The loop expects the same
  // answer for it and for a null window, so the override governs both.
  HWND window = CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* value;  // nullptr: unset
    int dpi;
  };
  const Case cases[] = {{nullptr, screenDpi}, {"144", 144},       {"48", 48},         {"960", 960},
                        {"47", screenDpi},    {"961", screenDpi}, {"abc", screenDpi}, {"", screenDpi}};
  for (const Case& c : cases) {
    // A null case value is passed as std::nullopt, the unset case.
    testsupport::CScopedEnv dpi("MISCKIT_DPI", c.value ? std::optional<std::string>(c.value) : std::nullopt);
    EXPECT_EQ(QZDPI::GetMainMonitorDPI(), c.dpi) << (c.value ? c.value : "unset");
    EXPECT_EQ(QZDPI::GetDPIofMonitorFromWindow(window), c.dpi);
    EXPECT_EQ(QZDPI::GetDPIofMonitorFromWindow(nullptr), c.dpi);
  }
  DestroyWindow(window);
}

// A white image with a device context on it, as a paint hands a window's painter out.
class CCanvasImage {
 public:
  // With Format_RGB32 and a white fill, every pixel left untouched compares equal to kWhite. The
  // painter is begun before the device context is made on it.
  CCanvasImage(int width, int height) : m_image(width, height, QImage::Format_RGB32) {
    m_image.fill(Qt::white);
    m_painter.begin(&m_image);
    m_dc = win32::MakeDeviceContext(&m_painter);
  }
  ~CCanvasImage() { win32::ReleaseDeviceContext(m_dc); }
  HDC Dc() const { return m_dc; }
  // The pixel as a COLORREF, after the drawing so far.
  COLORREF At(int x, int y) {
    // The painter is ended so its drawing lands in the image before the read. It is begun again so
    // later drawing through the same device context goes on, which is why At is not const.
    m_painter.end();
    QRgb pixel = m_image.pixel(x, y);
    m_painter.begin(&m_image);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
  }

 private:
  QImage m_image;
  QPainter m_painter;
  HDC m_dc = nullptr;
};

// RGB packs red into the low byte, so these compare directly with At's answers.
const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kMagenta = RGB(255, 0, 255),
               kGreen = RGB(0, 255, 0);

// The border lies inside RECT{5,4,25,16}, whose right and bottom edges are exclusive. Its width is
// 1 pixel at 96 DPI and 2 at 144 (1.5 rounds up) and 192. A NO_COLOR border gives width 0, so the
// fill reaches the edge; a NO_COLOR fill leaves the inside white.
TEST(MiscKitCanvas, RectangleFillAndBorderInsideItScaledByDpi) {
  struct Case {
    int dpi;
    COLORREF fill, border;
    int borderWidth;
  };
  const Case cases[] = {{96, kRed, kBlue, 1},
                        {192, kRed, kBlue, 2},
                        {144, kRed, kBlue, 2},
                        {96, CLightCanvas::NO_COLOR, kBlue, 1},
                        {96, kRed, CLightCanvas::NO_COLOR, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    CCanvasImage image(30, 20);
    CLightCanvas(image.Dc(), c.dpi).DrawRect(RECT{5, 4, 25, 16}, c.fill, c.border);
    COLORREF inside = c.fill == CLightCanvas::NO_COLOR ? kWhite : c.fill;
    EXPECT_EQ(image.At(4, 4), kWhite);  // nothing outside the rectangle
    // Column 25 and row 16 are the exclusive edges, so they stay white.
    EXPECT_EQ(image.At(25, 10), kWhite);
    EXPECT_EQ(image.At(15, 16), kWhite);
    // Each border ring is checked at the middle of all four sides: columns 5+step and 24-step,
    // rows 4+step and 15-step.
    for (int step = 0; step < c.borderWidth; ++step) {
      EXPECT_EQ(image.At(5 + step, 10), c.border);
      EXPECT_EQ(image.At(24 - step, 10), c.border);
      EXPECT_EQ(image.At(15, 4 + step), c.border);
      EXPECT_EQ(image.At(15, 15 - step), c.border);
    }
    // The first pixel past the border at the top-left corner shows the fill, for example (7,6) for
    // a 2-pixel border.
    EXPECT_EQ(image.At(5 + c.borderWidth, 4 + c.borderWidth), inside);
    EXPECT_EQ(image.At(15, 10), inside);
  }
}

TEST(MiscKitCanvas, BitmapKeyColourStaysTransparentAndStretchFillsTheRectangle) {
  // This HBITMAP__ holds its pixels in a QImage member, so the test fills it directly and frees it
  // with DeleteObject.
  HBITMAP bitmap = new HBITMAP__();
  bitmap->image = QImage(4, 4, QImage::Format_RGB32);
  bitmap->image.fill(QColor(255, 0, 255));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) bitmap->image.setPixel(x, y, qRgb(0, 255, 0));  // left half green

  CCanvasImage keyed(20, 20);
  // Unstretched, the 4x4 bitmap covers pixels 2..5 of the 10x10 rectangle. Columns 2-3 are green;
  // columns 4-5 are magenta and skipped as the key.
  CLightCanvas(keyed.Dc(), 96).DrawBitmap(2, 2, 10, 10, bitmap, kMagenta, FALSE);  // own size, keyed
  EXPECT_EQ(keyed.At(2, 2), kGreen);
  EXPECT_EQ(keyed.At(3, 5), kGreen);
  EXPECT_EQ(keyed.At(4, 2), kWhite);  // magenta: transparent
  EXPECT_EQ(keyed.At(6, 2), kWhite);  // beyond the bitmap's own size

  CCanvasImage stretched(20, 20);
  // Stretched with no key, each source pixel becomes 4x2. Columns 0..7 are green and 8..15
  // magenta; (17,4) and (8,10) lie outside the 16x8 rectangle.
  CLightCanvas(stretched.Dc(), 96).DrawBitmap(0, 0, 16, 8, bitmap, CLightCanvas::NO_COLOR, TRUE);
  EXPECT_EQ(stretched.At(2, 1), kGreen);
  EXPECT_EQ(stretched.At(13, 6), kMagenta);  // no key: drawn
  EXPECT_EQ(stretched.At(17, 4), kWhite);
  EXPECT_EQ(stretched.At(8, 10), kWhite);

  CCanvasImage cut(20, 20);
  // Into a 1x2 rectangle, only the bitmap's top-left 1x2 pixels land.
  CLightCanvas(cut.Dc(), 96).DrawBitmap(0, 0, 1, 2, bitmap, CLightCanvas::NO_COLOR, FALSE);
  EXPECT_EQ(cut.At(0, 1), kGreen);
  EXPECT_EQ(cut.At(1, 0), kWhite);  // cut to the rectangle
  EXPECT_EQ(cut.At(0, 2), kWhite);
  DeleteObject(bitmap);
}

// Windows that count the messages they get, by number.
std::map<HWND, std::vector<UINT>> s_received;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only messages from WM_USER up are recorded, per window. Messages sent by the system at
  // creation therefore stay out of the lists compared below.
  if (message >= WM_USER) s_received[hwnd].push_back(message);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CountingWindow() {
  // The class is registered once per process under a unique name. Each call makes a new 10x10
  // popup of that class.
  static const std::wstring className = testsupport::UniqueName(L"FrameCenterProbe");
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = className.c_str();
    return RegisterClassExW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, className.c_str(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST(MiscKitFrameCenter, RegisteredMessagesReachTheirWindowsOnlyWhileTheyLive) {
  CFrameCenter* center = CFrameCenter::GetInstance();
  ASSERT_NE(center, nullptr);
  // GetInstance is expected to give the same object every time, and that object casts through
  // IUnknown back to CFrameCenter.
  EXPECT_EQ(dynamic_cast<CFrameCenter*>(static_cast<IUnknown*>(center)), center);
  EXPECT_EQ(CFrameCenter::GetInstance(), center);
  const UINT kStyle = 0xEE61, kCaption = 0xEE70;
  HWND frame = CountingWindow(), caption = CountingWindow(), ended = CountingWindow();
  EXPECT_TRUE(center->RegisterMessage(kStyle, frame));
  EXPECT_TRUE(center->RegisterMessage(kStyle, frame));  // once per pair
  EXPECT_TRUE(center->RegisterMessage(kStyle, ended));
  EXPECT_TRUE(center->RegisterMessage(kCaption, caption));
  // A null window and a destroyed window are refused.
  EXPECT_FALSE(center->RegisterMessage(kStyle, nullptr));
  DestroyWindow(ended);
  EXPECT_FALSE(center->RegisterMessage(kStyle, ended));

  // Each post is expected to reach one window. kStyle reaches only frame, because ended was
  // destroyed after registering and the double registration adds no second copy. 0xEE71 has no
  // registration at all.
  EXPECT_EQ(center->PostFrameMessage(kStyle, 135, 0), 1);
  EXPECT_EQ(center->PostFrameMessage(kCaption, 0, 0), 1);
  EXPECT_EQ(center->PostFrameMessage(0xEE71, 0, 0), 0);
  // Posted messages arrive only while the queue is pumped, so the test pumps until each window
  // holds one message.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return s_received[caption].size() == 1 && s_received[frame].size() == 1; }));
  EXPECT_EQ(s_received[frame], std::vector<UINT>{kStyle});
  EXPECT_EQ(s_received[caption], std::vector<UINT>{kCaption});

  // After removal, a second unregister answers false and kStyle reaches no window.
  EXPECT_TRUE(center->UnregisterMessage(kStyle, frame));
  EXPECT_FALSE(center->UnregisterMessage(kStyle, frame));
  EXPECT_EQ(center->PostFrameMessage(kStyle, 135, 0), 0);
  center->UnregisterMessage(kCaption, caption);
  DestroyWindow(frame);
  DestroyWindow(caption);
}

}  // namespace
