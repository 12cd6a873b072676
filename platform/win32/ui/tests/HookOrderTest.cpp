// A GetMessage hook runs on a message taken from the queue, before it is dispatched. What the
// hook does with Qt's posted events (a Qt plug-in's hook sends them) must not dispatch the
// messages queued behind that one first: posted messages keep their order.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <vector>

#include "platform/win32.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

HHOOK g_sendingHook = nullptr;
std::vector<UINT> g_dispatched;

LRESULT CALLBACK SendPostedEventsHook(int code, WPARAM wParam, LPARAM lParam) {
  QCoreApplication::sendPostedEvents(nullptr, 0);
  return CallNextHookEx(g_sendingHook, code, wParam, lParam);
}

LRESULT CALLBACK DispatchedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) g_dispatched.push_back(msg);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(Hooks, AHookSendingQtsPostedEventsLeavesTheQueuedMessagesInOrder) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DispatchedProc;
  wc.lpszClassName = L"HookOrderTest";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, L"HookOrderTest", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  g_sendingHook = SetWindowsHookExW(WH_GETMESSAGE, SendPostedEventsHook, nullptr, 0);
  std::vector<UINT> posted;
  for (UINT m = WM_USER + 40; m < WM_USER + 50; ++m) {
    PostMessageW(hwnd, m, 0, 0);
    posted.push_back(m);
  }
  EXPECT_TRUE(testsupport::PumpUntil([] { return g_dispatched.size() == 10; }));
  EXPECT_EQ(g_dispatched, posted);
  UnhookWindowsHookEx(g_sendingHook);
  DestroyWindow(hwnd);
}

}  // namespace
