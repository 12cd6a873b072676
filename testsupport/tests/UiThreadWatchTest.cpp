// The watch on an event loop's thread counts what holds the thread itself (its own work, its
// blocking waits) and leaves out its waits for a CPU, so its bounds hold on a loaded machine.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/qt/UiThreadWatch.h"

namespace {

using namespace std::chrono_literals;
using testsupport::CUiThreadWatch;

const bool s_qt = testsupport::UseQtTestApplication();

std::chrono::nanoseconds ThreadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Work of the thread's own: 300 ms of its CPU time, however long a loaded machine makes that.
void Compute() {
  const auto until = ThreadCpuTime() + 300ms;
  while (ThreadCpuTime() < until) {}
}

TEST(UiThreadWatch, CountsTheThreadsOwnWorkAndItsBlockingWaits) {
  const std::pair<const char*, std::function<void()>> holds[] = {
      {"a computation", Compute},
      {"a blocking wait", [] { usleep(300000); }},
  };
  for (const auto& [what, hold] : holds) {
    CUiThreadWatch watch;
    QTimer::singleShot(50, hold);
    testsupport::PumpFor(500ms);
    EXPECT_GE(watch.Longest(), 300ms) << what;
    EXPECT_GT(watch.Turns(), 2) << what;
  }
}

// A thread of its own with an event loop, made the CPU's last choice (SCHED_IDLE) beside busy
// threads on the same CPU: it waits for the CPU most of the time (turns close to a second
// apart), which its watch leaves out.
TEST(UiThreadWatch, LeavesOutTheTimeTheThreadWaitedForACpu) {
  if (testsupport::ThreadCpuWait() == 0ns) GTEST_SKIP() << "the kernel keeps no run-queue times";
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  std::atomic<bool> done{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < 4; ++i)
    busy.emplace_back([&] {
      pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      while (!done) {}
    });
  std::chrono::nanoseconds waited{0};
  std::chrono::milliseconds longest{0};
  std::thread watched([&] {
    const sched_param none{};
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    ASSERT_EQ(pthread_setschedparam(pthread_self(), SCHED_IDLE, &none), 0);
    const std::chrono::nanoseconds before = testsupport::ThreadCpuWait();
    QEventLoop loop;
    CUiThreadWatch watch;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    waited = testsupport::ThreadCpuWait() - before;
    longest = watch.Longest();
  });
  watched.join();
  done = true;
  for (std::thread& thread : busy) thread.join();
  EXPECT_GT(waited, 300ms) << "the thread was not kept waiting";
  EXPECT_LT(longest, 200ms);
}

}  // namespace
