// Frames keep Windows' rules without a window manager: WM_NCCALCSIZE decides the client area
// (coordinates, children, sizes and painting follow it), WM_GETMINMAXINFO holds sizes and
// places maximised windows, the layer keeps maximised and minimised states, F10 is a system
// key, GetKeyState follows the input, and an MDI client closes its active child on Ctrl+F4.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"

namespace {

// State that FrameProc reads and writes, shared by every window of the frame class; the fixture
// resets it before each test so insets and min/max answers do not carry over.
struct CFrameRecord {
  // Every message FrameProc got, for all frames and in order; Last searches it from the end.
  std::vector<MSG> seen;
  RECT insets{0, 0, 0, 0};  // what WM_NCCALCSIZE takes off each edge
  // The rectangle offered by the latest WM_NCCALCSIZE whose wParam is FALSE.
  RECT proposedAtCreation{0, 0, 0, 0};
  bool changeMinMax = false;  // WM_GETMINMAXINFO answers with the fields below
  POINT minTrack{0, 0}, maxPosition{0, 0}, maxSize{0, 0};
  // GetKeyState(VK_CONTROL) read during the latest key message; negative means down.
  SHORT ctrlAtKey = 0;
};
CFrameRecord g_frame;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Recorded before handling, so messages the procedure answers itself are in seen too.
  g_frame.seen.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
  switch (msg) {
    // rgrc[0] arrives as the window rectangle and leaves as the client rectangle. Example: window
    // (10,20,210,120) less insets (3,1,3,3) gives (13,21,207,117), a 194x96 client area.
    case WM_NCCALCSIZE: {
      RECT& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
      if (!wParam) g_frame.proposedAtCreation = r;
      r.left += g_frame.insets.left;
      r.top += g_frame.insets.top;
      r.right -= g_frame.insets.right;
      r.bottom -= g_frame.insets.bottom;
      return 0;
    }
    case WM_GETMINMAXINFO:
      // When changeMinMax is false the layer's defaults stand untouched.
      if (g_frame.changeMinMax) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = g_frame.minTrack;
        info->ptMaxPosition = g_frame.maxPosition;
        info->ptMaxSize = g_frame.maxSize;
      }
      return 0;
    case WM_KEYDOWN:
    // Shows whether the key state already includes the key events delivered before this message.
    case WM_SYSKEYDOWN: g_frame.ctrlAtKey = GetKeyState(VK_CONTROL); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Registers the class on first use only and returns the same name afterwards; the string lives as
// long as the process, so the pointer stays valid. MDI children made with it also reach FrameProc.
const wchar_t* FrameClass() {
  static const std::wstring name = [] {
    std::wstring cls = testsupport::UniqueName(L"FrameTest");
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = cls.c_str();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(5 + 1));  // COLOR_WINDOW: white
    RegisterClassExW(&wc);
    return cls;
  }();
  return name.c_str();
}

HWND MakeFrame(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr) {
  return CreateWindowExW(0, FrameClass(), L"frame", style, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
}

// The newest recorded message with that number, or nullptr; the pointer is valid only until seen
// grows.
const MSG* Last(UINT msg) {
  for (auto it = g_frame.seen.rbegin(); it != g_frame.seen.rend(); ++it)
    if (it->message == msg) return &*it;
  return nullptr;
}

RECT WindowRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Windows passed through Keep are destroyed after each test, and the pre-translator is cleared so
// the MDI test's one does not outlive it.
class Frames : public ::testing::Test {
 protected:
  void SetUp() override { g_frame = CFrameRecord{}; }
  void TearDown() override {
    for (HWND hwnd : m_made) DestroyWindow(hwnd);
    win32::SetThreadMessagePreTranslator(nullptr);
  }
  HWND Keep(HWND hwnd) {
    m_made.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> m_made;
};

TEST_F(Frames, NcCalcSizeSetsTheClientAreaWhichCoordinatesChildrenSizesAndPaintingFollow) {
  g_frame.insets = RECT{3, 1, 3, 3};
  HWND frame = Keep(MakeFrame(WS_POPUP | WS_VISIBLE, 10, 20, 200, 100));
  ASSERT_TRUE(frame);
  EXPECT_TRUE(Same(g_frame.proposedAtCreation, RECT{10, 20, 210, 120}));  // the window's rectangle
  RECT client{};
  GetClientRect(frame, &client);
  // 200 − 3 − 3 = 194 wide, 100 − 1 − 3 = 96 high.
  EXPECT_TRUE(Same(client, RECT{0, 0, 194, 96}));
  POINT corner{0, 0};
  ClientToScreen(frame, &corner);
  // The client origin on screen: (10 + 3, 20 + 1).
  EXPECT_EQ(corner.x, 13);
  EXPECT_EQ(corner.y, 21);

  HWND child =
      CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame, nullptr, nullptr, nullptr);
  EXPECT_TRUE(Same(WindowRect(child), RECT{13, 21, 63, 41}));
  MoveWindow(child, 10, 10, 50, 20, TRUE);
  // Client (10,10) plus the origin (13,21) gives (23,31).
  EXPECT_TRUE(Same(WindowRect(child), RECT{23, 31, 73, 51}));

  // Painting: the frame in the default border colour, the client area erased by the class.
  QImage shot = win32::WidgetFromHandle(frame)->grab().toImage();
  // Grab coordinates count from the window's corner: (1,50), (100,0), (198,50) and (100,98) lie in
  // the left, top, right and bottom insets, while (3,1) and (196,96) are the client area's first
  // and last pixels.
  EXPECT_EQ(shot.pixelColor(1, 50), QColor(180, 180, 180));
  EXPECT_EQ(shot.pixelColor(100, 0), QColor(180, 180, 180));
  EXPECT_EQ(shot.pixelColor(198, 50), QColor(180, 180, 180));
  EXPECT_EQ(shot.pixelColor(100, 98), QColor(180, 180, 180));
  EXPECT_EQ(shot.pixelColor(3, 1), QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(196, 96), QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(14, 12), QColor(240, 240, 240));  // the child, at client (11, 11)

  // The border changes only when the frame says so; the child keeps its client position.
  g_frame.insets = RECT{10, 10, 10, 10};
  // SWP_FRAMECHANGED makes the layer ask WM_NCCALCSIZE again: the client becomes 200 − 20 by 100 −
  // 20, and the child moves with the new origin (20,30) to (30,40).
  SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(frame, &client);
  EXPECT_TRUE(Same(client, RECT{0, 0, 180, 80}));
  EXPECT_TRUE(Same(WindowRect(child), RECT{30, 40, 80, 60}));

  // WM_SIZE tells the client size; mouse positions are client coordinates.
  MoveWindow(frame, 10, 20, 300, 200, TRUE);
  // WM_SIZE may come after MoveWindow returns, so pump until the one for the new size: 300 − 20 =
  // 280 by 200 − 20 = 180.
  ASSERT_TRUE(testsupport::PumpUntil([] { return Last(WM_SIZE) && LOWORD(Last(WM_SIZE)->lParam) == 280; }));
  EXPECT_EQ(Last(WM_SIZE)->lParam, MAKELPARAM(280, 180));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 15), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The widget covers the whole window; with the client origin at (10,10) inside it, a press at
  // (150,15) is client (140,5).
  QApplication::sendEvent(win32::WidgetFromHandle(frame), &press);
  ASSERT_TRUE(Last(WM_LBUTTONDOWN));
  EXPECT_EQ(Last(WM_LBUTTONDOWN)->lParam, MAKELPARAM(140, 5));
}

TEST_F(Frames, MinimumTrackingSizeHoldsTopLevelWindowsWithASizingBorder) {
  g_frame.changeMinMax = true;
  g_frame.minTrack = POINT{250, 150};
  HWND sizable = Keep(MakeFrame(WS_POPUP | WS_THICKFRAME, 0, 0, 100, 50));
  HWND fixed = Keep(MakeFrame(WS_POPUP, 0, 0, 100, 50));
  // On a sizable window each axis becomes the larger of the request and the minimum, so 400x100
  // turns into 400x150; the fixed window keeps what it asked for.
  struct Case {
    HWND hwnd;
    int cx, cy;
    LONG wantCx, wantCy;
  } cases[] = {
      {sizable, 100, 50, 250, 150},  // as created
      {sizable, 400, 100, 400, 150},
      {sizable, 300, 300, 300, 300},
      {fixed, 100, 50, 100, 50},  // no sizing border: not held
  };
  for (const Case& c : cases) {
    MoveWindow(c.hwnd, 5, 5, c.cx, c.cy, TRUE);
    RECT r = WindowRect(c.hwnd);
    EXPECT_EQ(r.right - r.left, c.wantCx) << c.cx << "x" << c.cy;
    EXPECT_EQ(r.bottom - r.top, c.wantCy) << c.cx << "x" << c.cy;
  }
  // SetWindowPos is held the same way: 10x10 becomes 250x150.
  SetWindowPos(sizable, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
  RECT r = WindowRect(sizable);
  EXPECT_EQ(r.right - r.left, 250);
  EXPECT_EQ(r.bottom - r.top, 150);
}

TEST_F(Frames, TheLayerKeepsMaximisedAndMinimisedStates) {
  HWND frame = Keep(MakeFrame(WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 50, 60, 300, 200));
  RECT work{};
  // With the default min/max answers, a maximised top-level window fills this work area.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);

  ShowWindow(frame, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(frame));
  EXPECT_TRUE(GetWindowLongW(frame, GWL_STYLE) & WS_MAXIMIZE);
  EXPECT_TRUE(Same(WindowRect(frame), work));
  // The WM_SIZE for the maximised state may come late, so pump for it.
  ASSERT_TRUE(testsupport::PumpUntil([] { return Last(WM_SIZE) && Last(WM_SIZE)->wParam == SIZE_MAXIMIZED; }));

  ShowWindow(frame, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(frame));
  EXPECT_FALSE(IsZoomed(frame));
  // A minimised window still counts as visible.
  EXPECT_TRUE(IsWindowVisible(frame));
  // No pump here: the minimising WM_SIZE must already have arrived when ShowWindow returns.
  EXPECT_EQ(Last(WM_SIZE)->wParam, static_cast<WPARAM>(SIZE_MINIMIZED));

  ShowWindow(frame, SW_RESTORE);  // a minimised maximised window comes back maximised
  EXPECT_FALSE(IsIconic(frame));
  EXPECT_TRUE(IsZoomed(frame));
  EXPECT_TRUE(Same(WindowRect(frame), work));
  // A second restore goes back to the rectangle the window was created with.
  ShowWindow(frame, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(frame));
  EXPECT_TRUE(Same(WindowRect(frame), RECT{50, 60, 350, 260}));
  ASSERT_TRUE(testsupport::PumpUntil([] { return Last(WM_SIZE) && Last(WM_SIZE)->wParam == SIZE_RESTORED; }));

  // The window may place its maximised self elsewhere (from the monitor's corner).
  g_frame.changeMinMax = true;
  g_frame.maxPosition = POINT{5, 6};
  g_frame.maxSize = POINT{400, 300};
  MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
  GetMonitorInfoW(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor);
  ShowWindow(frame, SW_MAXIMIZE);
  LONG x = monitor.rcMonitor.left + 5, y = monitor.rcMonitor.top + 6;
  EXPECT_TRUE(Same(WindowRect(frame), RECT{x, y, x + 400, y + 300}));
}

TEST_F(Frames, GetWindowPlacementGivesTheShowStateAndTheRectangleToRestoreTo) {
  HWND frame = Keep(MakeFrame(WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 50, 60, 300, 200));
  WINDOWPLACEMENT placement{};
  // The zeroed record has length 0.
  EXPECT_FALSE(GetWindowPlacement(frame, &placement));  // the length must be the record's
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  struct Step {
    int show;
    UINT showCmd;
    UINT flags;
  };
  // rcNormalPosition stays the created rectangle through every state. WPF_RESTORETOMAXIMIZED shows
  // only while a window minimised from maximised waits; the last step minimises from normal and
  // has 0.
  const Step steps[] = {
      {SW_SHOWNORMAL, SW_SHOWNORMAL, 0},
      {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED, 0},
      {SW_MINIMIZE, SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED},  // back to maximised when restored
      {SW_RESTORE, SW_SHOWMAXIMIZED, 0},
      {SW_RESTORE, SW_SHOWNORMAL, 0},
      {SW_MINIMIZE, SW_SHOWMINIMIZED, 0},
  };
  for (const Step& step : steps) {
    ShowWindow(frame, step.show);
    // Cleared each step so nothing from the step before passes for an answer.
    placement = WINDOWPLACEMENT{};
    placement.length = sizeof(WINDOWPLACEMENT);
    ASSERT_TRUE(GetWindowPlacement(frame, &placement)) << step.show;
    EXPECT_EQ(placement.showCmd, step.showCmd) << step.show;
    EXPECT_EQ(placement.flags, step.flags) << step.show;
    EXPECT_TRUE(Same(placement.rcNormalPosition, RECT{50, 60, 350, 260})) << step.show;
  }
  ShowWindow(frame, SW_RESTORE);
  // Moving a normal window changes its restore rectangle: (70,80) plus 320x210 gives
  // (70,80,390,290).
  SetWindowPos(frame, nullptr, 70, 80, 320, 210, SWP_NOZORDER);
  placement.length = sizeof(WINDOWPLACEMENT);
  ASSERT_TRUE(GetWindowPlacement(frame, &placement));
  EXPECT_TRUE(Same(placement.rcNormalPosition, RECT{70, 80, 390, 290}));
}

TEST_F(Frames, AMaximisedChildFillsItsParentsClientAreaAsItChanges) {
  g_frame.insets = RECT{3, 1, 3, 3};
  HWND parent = Keep(MakeFrame(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100));
  // Created maximised inside a parent whose client area runs from (3,1) to (197,97) on screen.
  HWND child = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | WS_MAXIMIZE, 20, 20, 10, 10, parent, nullptr,
                               nullptr, nullptr);
  EXPECT_TRUE(IsZoomed(child));
  EXPECT_TRUE(Same(WindowRect(child), RECT{3, 1, 197, 97}));
  MoveWindow(parent, 0, 0, 300, 150, TRUE);
  // The child follows the parent's new client area later, so pump until its right edge reaches 300
  // − 3.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return WindowRect(child).right == 297; }));
  EXPECT_TRUE(Same(WindowRect(child), RECT{3, 1, 297, 147}));
  ShowWindow(child, SW_RESTORE);
  // Restoring gives the creation rectangle: client (20,20) is screen (23,21), 10x10.
  EXPECT_TRUE(Same(WindowRect(child), RECT{23, 21, 33, 31}));
}

TEST_F(Frames, F10IsASystemKeyAndGetKeyStateFollowsTheKeysTaken) {
  HWND frame = Keep(MakeFrame(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100));
  QWidget* widget = win32::WidgetFromHandle(frame);
  // F10 without modifiers must arrive as WM_SYSKEYDOWN and never as WM_KEYDOWN.
  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  QApplication::sendEvent(widget, &f10);
  ASSERT_TRUE(Last(WM_SYSKEYDOWN));
  EXPECT_EQ(Last(WM_SYSKEYDOWN)->wParam, static_cast<WPARAM>(VK_F10));
  EXPECT_FALSE(Last(WM_KEYDOWN));
  QKeyEvent f10Up(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
  QApplication::sendEvent(widget, &f10Up);
  EXPECT_TRUE(Last(WM_SYSKEYUP));

  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  // Ctrl goes in as its own key event before F4, so the key state reads it down while F4 is
  // handled.
  QApplication::sendEvent(widget, &ctrl);
  QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
  QApplication::sendEvent(widget, &f4);
  EXPECT_LT(g_frame.ctrlAtKey, 0);  // down while the handler runs
  QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  QApplication::sendEvent(widget, &ctrlUp);
  // After the release the high bit is clear, and F5 then records Ctrl up.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(widget, &f5);
  EXPECT_GE(g_frame.ctrlAtKey, 0);
}

// Global so the pre-translator lambda, which captures nothing, can reach the client.
HWND g_mdiClient = nullptr;

TEST_F(Frames, CtrlF4ClosesTheActiveMdiChildAndTheNextOneBecomesActive) {
  HWND frame = Keep(MakeFrame(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200));
  // No window menu; children take IDs from 0xFF00 on.
  CLIENTCREATESTRUCT clientCreate{nullptr, 0xFF00};
  g_mdiClient = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame, nullptr,
                                nullptr, &clientCreate);
  ASSERT_TRUE(g_mdiClient);
  // The program's loop hands keys to the client first, as an MDI frame does.
  win32::SetThreadMessagePreTranslator([](MSG* msg) { return TranslateMDISysAccel(g_mdiClient, msg) != FALSE; });
  // Class, title, owner, x, y, width, height, style, lParam; the second child is created
  // maximised.
  MDICREATESTRUCTW first{FrameClass(), L"one", nullptr, 0, 0, 100, 80, WS_VISIBLE, 0};
  auto one = reinterpret_cast<HWND>(SendMessageW(g_mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&first)));
  MDICREATESTRUCTW second{FrameClass(), L"two", nullptr, 10, 10, 100, 80, WS_VISIBLE | WS_MAXIMIZE, 0};
  auto two = reinterpret_cast<HWND>(SendMessageW(g_mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&second)));
  ASSERT_TRUE(one && two);
  EXPECT_EQ(GetParent(two), g_mdiClient);
  BOOL maximized = FALSE;
  // WM_MDIGETACTIVE also writes through lParam whether the active child is maximised.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(g_mdiClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized))),
            two);
  EXPECT_TRUE(maximized);
  EXPECT_TRUE(Same(WindowRect(two), RECT{0, 0, 300, 200}));  // fills the client
  bool oneDeactivated = false;
  // Creating the second child must have sent WM_NCACTIVATE FALSE to the first.
  for (const MSG& m : g_frame.seen) oneDeactivated |= m.hwnd == one && m.message == WM_NCACTIVATE && m.wParam == FALSE;
  EXPECT_TRUE(oneDeactivated);

  QWidget* widget = win32::WidgetFromHandle(two);
  QKeyEvent plainF4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
  // Plain F4 is no MDI accelerator and leaves the child open.
  QApplication::sendEvent(widget, &plainF4);
  EXPECT_TRUE(IsWindow(two));
  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(widget, &ctrl);
  QKeyEvent ctrlF4(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
  QApplication::sendEvent(widget, &ctrlF4);
  EXPECT_FALSE(IsWindow(two));
  // TranslateMDISysAccel turns Ctrl+F4 into WM_SYSCOMMAND SC_CLOSE for the active child, which
  // FrameProc records before the default handling destroys it.
  EXPECT_TRUE(Last(WM_SYSCOMMAND) && Last(WM_SYSCOMMAND)->wParam == SC_CLOSE);
  // The remaining child becomes active.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(g_mdiClient, WM_MDIGETACTIVE, 0, 0)), one);
  QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  // Ctrl is released through the child still alive, so the key state does not stay down.
  QApplication::sendEvent(win32::WidgetFromHandle(one), &ctrlUp);
}

}  // namespace
