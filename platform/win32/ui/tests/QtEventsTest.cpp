// What happens to a window's widget reaches the window procedure as the Windows message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"

#include <string>
#include <vector>

namespace {

// Every message Recorder hears, in order; it is cleared before the window is created, so creation
// messages are kept.
std::vector<MSG> g_seen;

// Records everything, then lets DefWindowProcW act, so defaults such as WM_CLOSE destroying the
// window still happen.
LRESULT CALLBACK Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Gives the newest recorded message with that number, or nullptr if there is none; tests use it
// both as a presence check and to read parameters.
const MSG* Last(UINT msg) {
  for (auto it = g_seen.rbegin(); it != g_seen.rend(); ++it)
    if (it->message == msg) return &*it;
  return nullptr;
}

TEST(QtEvents, BecomeTheNumberedMessagesWithWindowsParameters) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Recorder;
  wc.lpszClassName = L"QtEventsTest";
  RegisterClassExW(&wc);
  g_seen.clear();
  HWND hwnd =
      CreateWindowExW(0, L"QtEventsTest", L"events", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  // Creation messages are sent during CreateWindowExW, so they are recorded by the time it
  // returns.
  ASSERT_TRUE(Last(WM_NCCREATE));
  ASSERT_TRUE(Last(WM_CREATE));
  QWidget* widget = win32::WidgetFromHandle(hwnd);

  ShowWindow(hwnd, SW_SHOW);
  ASSERT_TRUE(Last(WM_SHOWWINDOW));
  EXPECT_EQ(Last(WM_SHOWWINDOW)->wParam, static_cast<WPARAM>(TRUE));

  MoveWindow(hwnd, 30, 40, 120, 90, TRUE);
  // Polls until a WM_SIZE with width 120 arrives, since the resize may be delivered later.
  testsupport::PumpUntil([] { return Last(WM_SIZE) && LOWORD(Last(WM_SIZE)->lParam) == 120; });
  ASSERT_TRUE(Last(WM_SIZE));
  // WM_SIZE packs the client width in the low word and the height in the high word; a WS_POPUP has
  // no frame, so that is the full 120 by 90.
  EXPECT_EQ(Last(WM_SIZE)->lParam, MAKELPARAM(120, 90));
  ASSERT_TRUE(Last(WM_MOVE));
  EXPECT_EQ(Last(WM_MOVE)->lParam, MAKELPARAM(30, 40));

  widget->grab();
  EXPECT_TRUE(Last(WM_ERASEBKGND));
  EXPECT_TRUE(Last(WM_PAINT));

  // The key-down carries the virtual key 'A', and WM_CHAR carries the typed text 'a'.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(widget, &key);
  ASSERT_TRUE(Last(WM_KEYDOWN));
  EXPECT_EQ(Last(WM_KEYDOWN)->wParam, static_cast<WPARAM>('A'));
  ASSERT_TRUE(Last(WM_CHAR));
  EXPECT_EQ(Last(WM_CHAR)->wParam, static_cast<WPARAM>('a'));
  QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(widget, &esc);
  EXPECT_EQ(Last(WM_KEYUP)->wParam, static_cast<WPARAM>(VK_ESCAPE));

  // Widget-local (7, 9), which WM_LBUTTONDOWN reports as client coordinates in its lParam.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  EXPECT_TRUE(Last(WM_NCHITTEST));  // top-level windows are asked where the press landed
  ASSERT_TRUE(Last(WM_LBUTTONDOWN));
  EXPECT_EQ(Last(WM_LBUTTONDOWN)->lParam, MAKELPARAM(7, 9));

  widget->close();  // the close box: WM_CLOSE, whose default destroys the window
  EXPECT_TRUE(Last(WM_CLOSE));
  EXPECT_TRUE(Last(WM_DESTROY));
  EXPECT_TRUE(Last(WM_NCDESTROY));
  EXPECT_FALSE(IsWindow(hwnd));
}

// Erases and paints of a window whose erase handler invalidates it without erase, as a view
// does whose paint covers everything.
int g_erases = 0, g_paints = 0;
// The erase invalidates the whole client without erase and reports the background erased; paints
// are only counted and never handed to DefWindowProcW.
LRESULT CALLBACK InvalidatingEraser(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    ++g_erases;
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
  }
  if (msg == WM_PAINT) {
    ++g_paints;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(QtEvents, AnInvalidationWithoutEraseDuringAPaintBringsOnePaintWithoutErase) {
  static const std::wstring s_cls = testsupport::UniqueName(L"InvalidatingEraser");
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = InvalidatingEraser;
  wc.lpszClassName = s_cls.c_str();
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, s_cls.c_str(), L"eraser", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  // The show brings one erase with its paint, and the erase's invalidation brings one more paint
  // without erase.
  ASSERT_TRUE(testsupport::PumpUntil([] { return g_paints >= 2; }));
  // Lets any further erase or paint arrive before the counts are taken.
  testsupport::PumpFor(std::chrono::seconds(1));
  const int erases = g_erases, paints = g_paints;
  EXPECT_LT(erases, paints) << "the paint the erase asked for erases nothing";
  testsupport::PumpFor(std::chrono::seconds(1));
  EXPECT_EQ(g_paints, paints) << "the window keeps painting";

  // An invalidation with erase erases again, once.
  InvalidateRect(hwnd, nullptr, TRUE);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return g_erases > erases; }));
  testsupport::PumpFor(std::chrono::seconds(1));
  EXPECT_EQ(g_erases, erases + 1);
  // One paint for this invalidation, and one for the invalidation that the erase handler makes
  // again.
  EXPECT_EQ(g_paints, paints + 2);
  DestroyWindow(hwnd);
}

}  // namespace
