// Worker threads started with AfxBeginThread talk to a window only by messages: sent ones
// wait for the window's answer, posted ones arrive in order; the thread's handle is
// signalled when it ends.
#include <gtest/gtest.h>

#include "platform/mfc.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

constexpr UINT kStatus = 2026;
constexpr UINT kProgress = 2027;

class CProgressWnd : public CWnd {
 public:
  std::vector<std::wstring> m_status;
  std::vector<WPARAM> m_progress;
  DWORD m_uiThread = GetCurrentThreadId();
  bool m_onUiThread = true;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kStatus || message == kProgress) {
      m_onUiThread = m_onUiThread && GetCurrentThreadId() == m_uiThread;
      if (message == kStatus) m_status.push_back(reinterpret_cast<const wchar_t*>(wParam));
      else m_progress.push_back(wParam);
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

UINT Worker(LPVOID param) {
  auto* wnd = static_cast<CProgressWnd*>(param);
  for (WPARAM percent = 0; percent <= 100; percent += 25) ::PostMessageW(wnd->m_hWnd, kProgress, percent, 1);
  // The text lives on this thread's stack: the send returns only after the window took it.
  std::wstring text = L"正在下载";
  LRESULT answer = ::SendMessageW(wnd->m_hWnd, kStatus, reinterpret_cast<WPARAM>(text.c_str()), 0);
  text = L"overwritten";
  return answer == 1 ? 5 : 1;
}

TEST(WorkerThreads, AWorkerSendsAndPostsToTheWindowAndItsHandleSignalsItsEnd) {
  CProgressWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"progress", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CWinThread* thread = AfxBeginThread(Worker, &wnd, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_TRUE(thread);
  thread->m_bAutoDelete = FALSE;
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 0), WAIT_TIMEOUT);  // still suspended
  thread->ResumeThread();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return WaitForSingleObject(thread->m_hThread, 0) == WAIT_OBJECT_0; }));
  testsupport::PumpUntil([&] { return wnd.m_progress.size() == 5; });
  EXPECT_EQ(wnd.m_status, std::vector<std::wstring>{L"正在下载"});
  EXPECT_EQ(wnd.m_progress, (std::vector<WPARAM>{0, 25, 50, 75, 100}));
  EXPECT_TRUE(wnd.m_onUiThread);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 5u);
  delete thread;
}

}  // namespace
