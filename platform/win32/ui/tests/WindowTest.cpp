// Window state keeps Windows' rules: handles, text, visibility, the enabled flag of each
// window, properties, parents and rectangles.
#include <gtest/gtest.h>

#include <QWidget>

#include <set>
#include <thread>

#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"

namespace {

// The tests make windows: the program has the Qt application.
const bool s_qt = testsupport::UseQtTestApplication();

// Makes a window of the built-in dialog class at 10,20 with size 200x100; the id travels through
// the HMENU argument, which CreateWindowExW keeps as the control id only when the style has
// WS_CHILD.
HWND MakeWindow(DWORD style, HWND parent, const wchar_t* title = L"", int id = 0) {
  return CreateWindowExW(0, L"#32770", title, style, 10, 20, 200, 100, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

TEST(Windows, HandlesAreUniqueNumbersBelow2To31) {
  std::set<HWND> seen;
  std::vector<HWND> made;
  // All 150 windows stay alive until the loop ends, so uniqueness is checked among windows that
  // exist at the same time.
  for (int i = 0; i < 150; ++i) {  // crosses several handle blocks
    HWND hwnd = MakeWindow(WS_POPUP, nullptr);
    ASSERT_TRUE(hwnd);
    EXPECT_LT(reinterpret_cast<uintptr_t>(hwnd), 0x80000000u);
    // The set's insert reports false as its second value when the handle was already seen, which
    // fails the check.
    EXPECT_TRUE(seen.insert(hwnd).second);
    made.push_back(hwnd);
  }
  for (HWND hwnd : made) EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST(Windows, TextVisibilityAndProperties) {
  // The title is two wide characters, so GetWindowTextW returns 2 and copies both plus a
  // terminator.
  HWND hwnd = MakeWindow(WS_POPUP, nullptr, L"标题");
  WCHAR buf[16];
  EXPECT_EQ(GetWindowTextW(hwnd, buf, 16), 2);
  EXPECT_STREQ(buf, L"标题");
  SetWindowTextW(hwnd, L"a longer title");
  EXPECT_EQ(GetWindowTextW(hwnd, buf, 5), 4);  // cut to the buffer with its terminator
  EXPECT_STREQ(buf, L"a lo");
  EXPECT_EQ(GetClassNameW(hwnd, buf, 16), 6);
  EXPECT_STREQ(buf, L"#32770");

  EXPECT_FALSE(IsWindowVisible(hwnd));
  // ShowWindow returns the visibility before the call, so it gives FALSE when first showing and
  // TRUE when hiding the shown window.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));

  int value = 7;
  // The property holds the pointer itself: GetPropW returns the same address, an unknown name
  // gives nullptr, and after RemovePropW the name gives nullptr again.
  EXPECT_TRUE(SetPropW(hwnd, L"Owner", &value));
  EXPECT_EQ(GetPropW(hwnd, L"Owner"), &value);
  EXPECT_EQ(GetPropW(hwnd, L"Other"), nullptr);
  EXPECT_EQ(RemovePropW(hwnd, L"Owner"), &value);
  EXPECT_EQ(GetPropW(hwnd, L"Owner"), nullptr);
  DestroyWindow(hwnd);
}

TEST(Windows, DisablingAFrameLeavesTheDialogItOwnsEnabled) {
  HWND frame = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
  HWND button = CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND dialog = MakeWindow(WS_POPUP | WS_VISIBLE, frame);
  // A pop-up made with a parent gets that parent's top-level window as owner, and GetParent
  // reports the owner when there is no parent.
  EXPECT_EQ(GetParent(dialog), frame);  // the owner
  EXPECT_EQ(GetDlgItem(frame, 1), button);
  // EnableWindow returns whether the window was disabled before the call: FALSE when disabling an
  // enabled frame, TRUE when it is enabled again below.
  EXPECT_FALSE(EnableWindow(frame, FALSE));
  EXPECT_FALSE(IsWindowEnabled(frame));
  EXPECT_TRUE(IsWindowEnabled(dialog));
  // The owned dialog's Qt widget is no Qt child of the frame, so disabling the frame's widget does
  // not reach it.
  EXPECT_TRUE(win32::WidgetFromHandle(dialog)->isEnabled());
  EXPECT_TRUE(IsWindowEnabled(button));  // its own flag; input still stops at the frame
  EXPECT_TRUE(EnableWindow(frame, TRUE));
  HWND hiddenChild = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 5, 5, frame, nullptr, nullptr, nullptr);
  EXPECT_TRUE(IsWindowVisible(button));
  EXPECT_FALSE(IsWindowVisible(hiddenChild));  // no WS_VISIBLE: stays hidden in a shown parent
  EXPECT_TRUE(IsWindowEnabled(frame));
  DestroyWindow(frame);  // takes the owned dialog and the child with it
  // IsWindow is false once the owner's DestroyWindow has gone through its owned pop-ups and
  // children.
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(button));
}

TEST(Windows, RectanglesOfChildAndParent) {
  HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr);
  // For a frameless pop-up the Qt geometry is the client area, so the client rectangle is exactly
  // 300x200.
  MoveWindow(parent, 100, 50, 300, 200, TRUE);
  HWND child =
      CreateWindowExW(0, L"Static", L"x", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, parent, nullptr, nullptr, nullptr);
  RECT r{};
  GetClientRect(parent, &r);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  GetWindowRect(child, &r);
  POINT topLeft{r.left, r.top};
  // Mapping the child's screen corner back into the parent's client space gives the 10,20 it was
  // created at.
  ScreenToClient(parent, &topLeft);
  EXPECT_EQ(topLeft.x, 10);
  EXPECT_EQ(topLeft.y, 20);
  EXPECT_EQ(r.right - r.left, 30);
  // Detaching makes the child top-level, so the parent no longer lists it and GetDlgItem finds no
  // child with id 0, the id the child got from its null HMENU.
  SetParent(child, nullptr);
  EXPECT_EQ(GetParent(child), nullptr);
  EXPECT_EQ(GetDlgItem(parent, 0), nullptr);
  DestroyWindow(child);
  DestroyWindow(parent);
}

TEST(Windows, FindWindowFindsHiddenWindowsOfThisProcessByClassAndTitle) {
  // The title carries this process's id, because FindWindowW also searches windows that other
  // processes have published.
  std::wstring title = testsupport::UniqueName(L"hidden");
  HWND first = MakeWindow(WS_POPUP, nullptr, title.c_str());
  HWND second = MakeWindow(WS_POPUP, nullptr, title.c_str());
  // FindWindowExW returns the lowest matching handle, so the test expects the window made first to
  // sort first.
  EXPECT_EQ(FindWindowW(L"#32770", title.c_str()), first);
  EXPECT_EQ(FindWindowW(nullptr, title.c_str()), first);
  // Passing a window as `after` skips every handle up to and including it, so the search moves on
  // to the next match and then to none.
  EXPECT_EQ(FindWindowExW(nullptr, first, nullptr, title.c_str()), second);
  EXPECT_EQ(FindWindowExW(nullptr, second, nullptr, title.c_str()), nullptr);
  EXPECT_EQ(FindWindowW(L"Static", title.c_str()), nullptr);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(first, &pid), 0u);
  // Windows of this process report this process's id.
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
  DestroyWindow(first);
  DestroyWindow(second);
  // Destroyed windows drop out of the search.
  EXPECT_EQ(FindWindowW(nullptr, title.c_str()), nullptr);
}

}  // namespace

namespace {

TEST(Windows, AWorkerThreadsWindowGoesWhenTheThreadEnds) {
  HWND hwnd = nullptr;
  DWORD tid = 0;
  std::thread worker([&] {
    hwnd = CreateWindowExW(0, L"#32770", L"worker", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    tid = GetCurrentThreadId();
    EXPECT_EQ(win32::WidgetFromHandle(hwnd), nullptr);  // widgets live on the GUI thread only
  });
  // The window was made on a thread that has ended, so after the join it no longer counts as a
  // window and posting to it fails.
  worker.join();
  ASSERT_TRUE(hwnd);
  EXPECT_NE(tid, GetCurrentThreadId());
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
}

}  // namespace
