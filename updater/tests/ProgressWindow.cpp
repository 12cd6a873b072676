/*
 * Records the progress messages that are posted to a test window. The constructor creates a hidden
 * popup whose procedure appends each WM_UPDATE_PROGRESS message to the current window's list and
 * passes it to the callback. Other messages go to the default procedure. Run executes the work on
 * a second thread while this thread pumps events for up to ten minutes. It then joins that thread
 * and dispatches whatever is still queued. Posts reach only the window stored in s_current, which
 * the constructor sets and the destructor clears.
 */
#include "ProgressWindow.h"

#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <string>
#include <thread>

#include "UpdateMessages.h"
#include "testsupport/qt/QtTestApplication.h"

namespace updatertest {

namespace {

// Evaluated during static initialisation, so the Qt test application exists before any test
// creates a window.
const bool s_qt = testsupport::UseQtTestApplication();
CProgressWindow* s_current = nullptr;  // the window of the running test

}  // namespace

CProgressWindow::CProgressWindow() {
  // The process id keeps the class name distinct per process.
  const std::wstring cls = L"UpdaterTestProgress" + std::to_wstring(getpid());
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = cls.c_str();
  RegisterClassExW(&wc);
  m_hwnd = CreateWindowExW(0, cls.c_str(), L"progress", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  s_current = this;
}

CProgressWindow::~CProgressWindow() {
  s_current = nullptr;
  if (m_hwnd) DestroyWindow(m_hwnd);
}

LRESULT CALLBACK CProgressWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returns 1 for the recorded posts.
  if (message != WM_UPDATE_PROGRESS || !s_current) return DefWindowProcW(hwnd, message, wParam, lParam);
  const Post post{hwnd, message, wParam, lParam};
  s_current->m_posts.push_back(post);
  if (s_current->m_onPost) s_current->m_onPost(post);
  return 1;
}

bool CProgressWindow::Run(const std::function<bool()>& work, const std::function<void(const Post&)>& onPost) {
  m_onPost = onPost;
  std::atomic<bool> done{false};
  bool result = false;
  // `result` is written on the worker and read only after join. `done` is atomic because the pump
  // reads it on this thread.
  std::thread worker([&] {
    result = work();
    done = true;
  });
  testsupport::PumpUntil([&] { return done.load(); }, std::chrono::minutes(10));
  worker.join();
  // Posts made just before `done` was set may still be queued, so one more dispatch delivers them
  // before m_onPost is cleared.
  TakeQueued();
  m_onPost = nullptr;
  return result;
}

// Dispatches pending events once, without waiting for new ones.
void CProgressWindow::TakeQueued() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace updatertest
