// Messages keep Windows' rules: posts run later on the window's thread in order, sends run
// in place (and wait when they come from another thread), timers arrive as WM_TIMER.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "ui_test_support.h"

namespace {

// Records what RecordingProc handles: seen[i] is the message and threads[i] the thread that ran
// it, pushed together so both stay the same length.
struct CRecorder {
  std::vector<MSG> seen;
  std::thread::id uiThread = std::this_thread::get_id();
  std::vector<std::thread::id> threads;
};
// Set in SetUp only once the window exists, and cleared first in TearDown; while it is null,
// RecordingProc records nothing and forwards every message to DefWindowProcW.
CRecorder* g_recorder = nullptr;
constexpr UINT kMsgAnswer = WM_USER + 7;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_TIMER and every number from WM_USER up are recorded; those other than kMsgAnswer return 0
  // without reaching DefWindowProcW.
  if (g_recorder && (msg == WM_TIMER || msg >= WM_USER)) {
    g_recorder->seen.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    g_recorder->threads.push_back(std::this_thread::get_id());
    if (msg == kMsgAnswer) {
      // Take a while, so a sender that did not wait would see the old value.
      QThread::msleep(100);
      // For example, wParam 21 answers 42 and wParam 5 answers 10, as the send tests expect.
      return static_cast<LRESULT>(wParam * 2);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so the name is made once and every test of the fixture shares the class.
    static const std::wstring cls = uitest::UniqueName(L"MessagesTest");
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = cls.c_str();
    RegisterClassExW(&wc);  // fails harmlessly the second time
    m_hwnd = CreateWindowExW(0, cls.c_str(), L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A fatal failure ends SetUp before g_recorder is set, and the test body is skipped.
    ASSERT_TRUE(m_hwnd);
    g_recorder = &m_recorder;
  }
  void TearDown() override {
    g_recorder = nullptr;
    DestroyWindow(m_hwnd);
  }
  size_t Count(UINT msg) const {
    size_t n = 0;
    for (const MSG& m : m_recorder.seen) n += m.message == msg;
    return n;
  }
  HWND m_hwnd = nullptr;
  CRecorder m_recorder;
};

TEST_F(Messages, TimerOf50msArrivesAsWmTimerAndSettingTheIdAgainReplacesIt) {
  // With a window, SetTimer answers the id it was given.
  ASSERT_EQ(SetTimer(m_hwnd, 2025, 600000, nullptr), 2025u);
  ASSERT_EQ(SetTimer(m_hwnd, 2025, 50, nullptr), 2025u);  // same id: replaces the long one
  ASSERT_TRUE(uitest::PumpUntil([&] { return Count(WM_TIMER) >= 3; }));
  for (const MSG& m : m_recorder.seen) EXPECT_EQ(m.wParam, 2025u);
  EXPECT_TRUE(KillTimer(m_hwnd, 2025));
  EXPECT_FALSE(KillTimer(m_hwnd, 2025));
  size_t after = Count(WM_TIMER);
  PostMessageW(m_hwnd, WM_USER + 1, 0, 0);  // a marker well after the timer stopped
  // Pumping until the marker is handled lets any tick still due arrive first, so an unchanged
  // count shows that the killed timer stays silent.
  uitest::PumpUntil([&] { return Count(WM_USER + 1) == 1; });
  EXPECT_EQ(Count(WM_TIMER), after);
}

TEST_F(Messages, PostsFromAWorkerArriveOnTheWindowsThreadInOrder) {
  std::thread worker([&] {
    for (WPARAM i = 0; i < 200; ++i) ASSERT_TRUE(PostMessageW(m_hwnd, WM_USER + 2, i, 0));
  });
  // Joined first, so all 200 posts are queued before the window's thread reads its queue.
  worker.join();
  EXPECT_TRUE(m_recorder.seen.empty());  // nothing runs until the loop does
  ASSERT_TRUE(uitest::PumpUntil([&] { return Count(WM_USER + 2) == 200; }));
  for (size_t i = 0; i < 200; ++i) {
    // wParam i was posted i-th, so this checks post order, and that each message ran on the
    // window's thread and not on the worker.
    EXPECT_EQ(m_recorder.seen[i].wParam, i);
    EXPECT_EQ(m_recorder.threads[i], m_recorder.uiThread);
  }
}

TEST_F(Messages, SendFromAWorkerWaitsForTheAnswerOfTheWindowsThread) {
  // Starts at -1, so the check can tell a send that never answered from one that answered 42.
  std::atomic<LRESULT> answer{-1};
  std::atomic<size_t> seenWhenAnswered{0};
  std::thread worker([&] {
    // Blocks the worker until the window's thread has run the handler, its 100 ms sleep included;
    // the pump below is what delivers the message.
    answer = SendMessageW(m_hwnd, kMsgAnswer, 21, 0);
    seenWhenAnswered = 1;
  });
  ASSERT_TRUE(uitest::PumpUntil([&] { return seenWhenAnswered == 1; }));
  worker.join();
  EXPECT_EQ(answer, 42);
  ASSERT_EQ(Count(kMsgAnswer), 1u);
  EXPECT_EQ(m_recorder.threads[0], m_recorder.uiThread);
}

TEST_F(Messages, SendOnTheOwnThreadRunsInPlaceAndPostsQueueBehind) {
  PostMessageW(m_hwnd, WM_USER + 3, 1, 0);
  // On the window's own thread the send calls the procedure directly, ahead of the post queued
  // before it.
  EXPECT_EQ(SendMessageW(m_hwnd, kMsgAnswer, 5, 0), 10);
  ASSERT_EQ(m_recorder.seen.size(), 1u);  // the send ran; the post still waits
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, m_hwnd, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_FALSE(PeekMessageW(&msg, m_hwnd, 0, 0, PM_NOREMOVE));
}

int g_paints = 0;

LRESULT CALLBACK PaintCountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // DefWindowProcW then validates the update region, so each request paints once.
  if (msg == WM_PAINT) ++g_paints;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A thread busy outside its loop (a start-up) keeps a window painted: the window system's
// requests are taken and painted, while the messages posted meanwhile wait for the loop.
TEST_F(Messages, PaintingPendingWindowsPaintsAShownWindowAndLeavesPostedMessagesQueued) {
  static const std::wstring cls = uitest::UniqueName(L"PaintCounting");
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PaintCountingProc;
  wc.lpszClassName = cls.c_str();
  RegisterClassExW(&wc);
  HWND shown = CreateWindowExW(0, cls.c_str(), L"painted", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(shown);
  g_paints = 0;
  ShowWindow(shown, SW_SHOW);
  PostMessageW(m_hwnd, WM_USER + 40, 0, 0);
  EXPECT_EQ(g_paints, 0);  // nothing paints before the window system's exposure is taken
  // The test expects this to deliver WM_PAINT to the shown window while the marker stays queued.
  win32::PaintPendingWindows();
  EXPECT_GT(g_paints, 0);
  EXPECT_EQ(Count(WM_USER + 40), 0u);
  const int painted = g_paints;
  // A paint request raised by the program rather than by the window system, which must be painted
  // too.
  InvalidateRect(shown, nullptr, FALSE);
  win32::PaintPendingWindows();
  EXPECT_GT(g_paints, painted);
  EXPECT_EQ(Count(WM_USER + 40), 0u);
  EXPECT_TRUE(uitest::PumpUntil([&] { return Count(WM_USER + 40) == 1; }));
  DestroyWindow(shown);
}

TEST_F(Messages, PostToADestroyedWindowFails) {
  HWND hwnd = m_hwnd;
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // A live window would answer 2 for wParam 1; 0 shows the procedure was not reached.
  EXPECT_EQ(SendMessageW(hwnd, kMsgAnswer, 1, 0), 0);
}

TEST(RegisteredMessages, SameNameSameNumberAcrossCase) {
  UINT a = RegisterWindowMessageW(uitest::UniqueName(L"SuiteMessage").c_str());
  std::wstring upper = uitest::UniqueName(L"SUITEMESSAGE");
  // Registered numbers lie from 0xC000 up, clear of the fixed and WM_USER ranges.
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(upper.c_str()), a);
  EXPECT_NE(RegisterWindowMessageW(uitest::UniqueName(L"OtherMessage").c_str()), a);
}

}  // namespace

namespace {

// A handler that runs a nested loop (a modal dialog does) still gets the messages queued
// behind the one it handles.
HWND g_nestedWindow = nullptr;
bool g_secondSeen = false, g_nestedDone = false;

LRESULT CALLBACK NestingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Runs a nested pump until the second message has been handled, and stores whether that
  // happened.
  if (msg == WM_USER + 20) {
    g_nestedDone = uitest::PumpUntil([] { return g_secondSeen; }, 10);
    return 0;
  }
  if (msg == WM_USER + 21) {
    g_secondSeen = true;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(NestedLoops, AHandlerRunningALoopStillGetsTheMessagesBehindIt) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = NestingProc;
  wc.lpszClassName = L"NestingTest";
  RegisterClassExW(&wc);
  g_nestedWindow = CreateWindowExW(0, L"NestingTest", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  PostMessageW(g_nestedWindow, WM_USER + 20, 0, 0);
  PostMessageW(g_nestedWindow, WM_USER + 21, 0, 0);
  // The second message can only be handled by the nested pump, since the outer one stays inside
  // the first handler until it returns.
  ASSERT_TRUE(uitest::PumpUntil([] { return g_nestedDone || g_secondSeen; }, 20));
  // g_nestedDone is written only when the handler's pump returns; this wait covers the case where
  // the first wait ended on g_secondSeen.
  uitest::PumpUntil([] { return g_nestedDone; }, 20);
  EXPECT_TRUE(g_nestedDone);
  DestroyWindow(g_nestedWindow);
}

}  // namespace

namespace {

std::vector<UINT> g_hooked;
HHOOK g_hook = nullptr;

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  // lParam points to the MSG and wParam tells a removal from a peek; only removals are recorded,
  // so a peeked message is not counted twice.
  if (code == HC_ACTION && wParam == PM_REMOVE) g_hooked.push_back(reinterpret_cast<MSG*>(lParam)->message);
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST(Hooks, AGetMessageHookSeesQueuedMessagesButNotSentOnes) {
  // A class the test does not register, so none of its recording procedures handles the messages.
  HWND hwnd = CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  g_hook = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, 0);
  ASSERT_TRUE(g_hook);
  // A send on the same thread goes straight to the procedure and never through the queue, so the
  // hook misses it.
  SendMessageW(hwnd, WM_USER + 30, 0, 0);
  PostMessageW(hwnd, WM_USER + 31, 0, 0);
  ASSERT_TRUE(uitest::PumpUntil([] { return !g_hooked.empty(); }));
  EXPECT_EQ(g_hooked, std::vector<UINT>{WM_USER + 31});
  EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
  EXPECT_FALSE(UnhookWindowsHookEx(nullptr));
  DestroyWindow(hwnd);
}

}  // namespace
