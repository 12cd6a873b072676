// Window calls that later parts of the suite lean on, each test named for the Windows rule it
// pins: enumeration, the desktop, point mapping, window longs, focus and activation, window
// classes, the message loop's end, cursors, screen metrics and common controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/win32.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"

namespace {

// Default handling only, so nothing in these tests depends on a handler.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Makes a fresh unique name on each call, so each test's class is new; a failed registration is
// reported, but the name is still returned.
std::wstring RegisterPlainClass(const wchar_t* base) {
  const std::wstring name = testsupport::UniqueName(base);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = name.c_str();
  EXPECT_NE(RegisterClassExW(&wc), 0);
  return name;
}

// Every window is 200 by 100 and titled "rules", with no menu or instance.
HWND MakeWindow(const std::wstring& cls, DWORD style, HWND parent, int x, int y) {
  return CreateWindowExW(0, cls.c_str(), L"rules", style, x, y, 200, 100, parent, nullptr, nullptr, nullptr);
}

TEST(WindowRules, EnumWindowsVisitsTopLevelWindowsOnlyAndStopsWhenTold) {
  const std::wstring cls = RegisterPlainClass(L"EnumRules");
  HWND first = MakeWindow(cls, WS_POPUP, nullptr, 0, 0);
  HWND second = MakeWindow(cls, WS_POPUP, nullptr, 0, 0);
  // A WS_CHILD of first, which EnumWindows must skip.
  HWND child = MakeWindow(cls, WS_CHILD, first, 0, 0);
  ASSERT_TRUE(first && second && child);
  std::vector<HWND> seen;
  EXPECT_TRUE(EnumWindows(
      [](HWND hwnd, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen)));
  EXPECT_NE(std::find(seen.begin(), seen.end(), first), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), second), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), child), seen.end());
  int visits = 0;
  EnumWindows(
      [](HWND, LPARAM count) {
        ++*reinterpret_cast<int*>(count);
        // Returning FALSE stops the enumeration after the first window.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&visits));
  EXPECT_EQ(visits, 1);
  // Destroying first also destroys its child.
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(WindowRules, TheDesktopIsTheParentOfTopLevelWindowsAndMapsScreenPoints) {
  const std::wstring cls = RegisterPlainClass(L"MapRules");
  HWND desktop = GetDesktopWindow();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(GetDesktopWindow(), desktop);
  HWND top = MakeWindow(cls, WS_POPUP, desktop, 40, 30);  // the desktop as parent: a top-level window
  ASSERT_TRUE(top);
  // GetParent gives nullptr for it, not the desktop.
  EXPECT_EQ(GetParent(top), nullptr);
  HWND child = MakeWindow(cls, WS_CHILD, top, 10, 5);
  ASSERT_TRUE(child);
  // From the child's client to the desktop (screen) and back, by the child's offset.
  POINT points[2] = {{0, 0}, {3, 4}};
  POINT origin{0, 0};
  ClientToScreen(child, &origin);
  // Each point moves by the child's screen offset, which MapWindowPoints also answers, packed in
  // its low and high words: with the popup at (40, 30) and neither window bordered, the child is
  // at (50, 35), so (3, 4) becomes (53, 39).
  const int moved = MapWindowPoints(child, nullptr, points, 2);
  EXPECT_EQ(points[0].x, origin.x);
  EXPECT_EQ(points[1].y, origin.y + 4);
  // Cast to short because the packed offsets are signed 16-bit values.
  EXPECT_EQ(static_cast<short>(LOWORD(moved)), origin.x);
  EXPECT_EQ(static_cast<short>(HIWORD(moved)), origin.y);
  POINT back[1] = {{origin.x + 7, origin.y}};
  // Mapped the other way, the offset is negated: in the example, (57, 35) returns to (7, 0).
  EXPECT_EQ(MapWindowPoints(HWND_DESKTOP, child, back, 1), MAKELONG(-origin.x, -origin.y));
  EXPECT_EQ(back[0].x, 7);
  POINT inTop[1] = {{0, 0}};
  MapWindowPoints(child, top, inTop, 1);
  EXPECT_EQ(inTop[0].x, 10);  // the child's place in its parent's client area
  EXPECT_EQ(inTop[0].y, 5);
  DestroyWindow(top);
}

TEST(WindowRules, WindowLongPtrsGiveWhatTheLongsGiveAndRefuseUnknownIndexes) {
  const std::wstring cls = RegisterPlainClass(L"LongRules");
  HWND hwnd = MakeWindow(cls, WS_POPUP | WS_CAPTION, nullptr, 0, 0);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE), static_cast<LONG_PTR>(GetWindowLongW(hwnd, GWL_STYLE)));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&PlainProc));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0x1234);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0x1234);
  // Cleared first, so the error read next comes from the failing call.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, -999), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetWindowLongPtrW(nullptr, GWL_STYLE), 0);
  DestroyWindow(hwnd);
}

TEST(WindowRules, TheWindowSwitchedToIsActiveInTheForegroundAndHoldsTheFocus) {
  const std::wstring cls = RegisterPlainClass(L"FocusRules");
  HWND first = MakeWindow(cls, WS_POPUP | WS_VISIBLE, nullptr, 0, 0);
  HWND second = MakeWindow(cls, WS_POPUP, nullptr, 300, 0);
  ASSERT_TRUE(first && second);
  SwitchToThisWindow(second, TRUE);  // shows a hidden window too
  EXPECT_TRUE(IsWindowVisible(second));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GetActiveWindow() == second; }));
  EXPECT_EQ(GetForegroundWindow(), second);
  const HWND focusBefore = GetFocus();
  EXPECT_EQ(SetFocus(second), focusBefore);  // the window that had the focus
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GetFocus() == second; }));
  EXPECT_EQ(SetActiveWindow(first), second);  // the window active before
  EXPECT_TRUE(testsupport::PumpUntil([&] { return GetActiveWindow() == first; }));
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(WindowRules, AClassWithWindowsLeftStaysRegistered) {
  const std::wstring cls = RegisterPlainClass(L"ClassRules");
  HWND hwnd = MakeWindow(cls, WS_POPUP, nullptr, 0, 0);
  ASSERT_TRUE(hwnd);
  // A class cannot be removed while any window of it exists.
  EXPECT_FALSE(UnregisterClassW(cls.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(hwnd);
  // Under the null instance it was registered with, unregistering now succeeds, and a second
  // attempt finds nothing.
  EXPECT_TRUE(UnregisterClassW(cls.c_str(), nullptr));
  EXPECT_FALSE(UnregisterClassW(cls.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  // A window of an unregistered class cannot be created.
  EXPECT_EQ(MakeWindow(cls, WS_POPUP, nullptr, 0, 0), nullptr);
}

TEST(WindowRules, GetMessageWaitsForAPostAndAnswersFalseOnTheQuitMessage) {
  const std::wstring cls = RegisterPlainClass(L"LoopRules");
  HWND hwnd = MakeWindow(cls, WS_POPUP, nullptr, 0, 0);
  ASSERT_TRUE(hwnd);
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 5, 7, 8));
  // Posted after the message; WM_QUIT is taken only once no other post is queued, so it comes
  // second.
  PostQuitMessage(3);
  MSG msg{};
  // A null window takes messages for any window of the thread.
  EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_EQ(msg.hwnd, hwnd);
  EXPECT_EQ(msg.wParam, 7u);
  // WM_QUIT makes GetMessageW answer FALSE, with the exit code in wParam.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(hwnd);
}

TEST(WindowRules, CursorsScreenMetricsAndCommonControlsAnswerAsWindowsDoes) {
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_TRUE(hand && arrow);
  EXPECT_NE(hand, arrow);
  EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(1))), nullptr);
  // Sets a known cursor first, so the next answer can be predicted.
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(hand), arrow);  // the cursor it replaces
  EXPECT_EQ(SetCursor(arrow), hand);

  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
  // A maximised window's frame lies outside the work area, which is no larger than the screen.
  const int frame = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  EXPECT_GT(GetSystemMetrics(SM_CXMAXIMIZED) - 2 * frame, 0);
  EXPECT_LE(GetSystemMetrics(SM_CXMAXIMIZED) - 2 * frame, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(GetSystemMetrics(-1), 0);  // unknown metrics are 0

  // Filled in field order: dwSize, then dwICC with the flags value.
  INITCOMMONCONTROLSEX controls{sizeof controls, 0x4000};
  EXPECT_TRUE(InitCommonControlsEx(&controls));
}

}  // namespace
