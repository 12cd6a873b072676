// The watch on an event loop's thread counts what holds the thread itself (its own work, its
// blocking waits) and leaves out its waits for a CPU, so its bounds hold on a loaded machine.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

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
using testsupport::ThreadCpuTime;

const bool s_qt = testsupport::UseQtTestApplication();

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
    bool held = false;
    int turnsBefore = 0;
    QTimer::singleShot(50, [&] {
      turnsBefore = watch.Turns();
      hold();
      held = true;
    });
    // The turn after the hold closes the gap that holds it.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return held && watch.Turns() > turnsBefore; })) << what;
    EXPECT_GE(watch.Longest(), 300ms) << what;
  }
}

// The run-queue wait the watch leaves out, as the kernel counts it: a thread made the CPU's last
// choice (SCHED_IDLE) beside busy threads on its CPU waits for it after each of its sleeps,
// while its own work is next to nothing. The busy threads spin for one second from the moment
// it is ready, however late a loaded machine starts it, and then stop whatever it does: a CPU
// held for good would starve the kernel's own work on it too. It reads its counts after them.
TEST(UiThreadWatch, TheThreadsWaitForACpuIsWhatTheKernelCounts) {
  if (testsupport::ThreadCpuWait() == 0ns) GTEST_SKIP() << "the kernel keeps no run-queue times";
  using Clock = std::chrono::steady_clock;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  std::atomic<bool> ready{false};
  std::atomic<Clock::rep> spinUntil{0};
  std::vector<std::thread> busy;
  for (int i = 0; i < 4; ++i)
    busy.emplace_back([&] {
      pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      const auto giveUp = Clock::now() + 60s;
      while (!ready && Clock::now() < giveUp) usleep(1000);
      while (Clock::now().time_since_epoch().count() < spinUntil) {}
    });
  std::chrono::nanoseconds waited{0}, worked{0};
  std::thread kept([&] {
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    const sched_param none{};
    ASSERT_EQ(pthread_setschedparam(pthread_self(), SCHED_IDLE, &none), 0);
    const std::chrono::nanoseconds waitedBefore = testsupport::ThreadCpuWait(), workedBefore = ThreadCpuTime();
    const Clock::time_point until = Clock::now() + 1s;
    spinUntil = until.time_since_epoch().count();
    ready = true;
    while (Clock::now() < until) usleep(20000);
    waited = testsupport::ThreadCpuWait() - waitedBefore;
    worked = ThreadCpuTime() - workedBefore;
  });
  kept.join();
  ready = true;  // should the waiting thread have failed before it was ready
  for (std::thread& thread : busy) thread.join();
  EXPECT_GT(waited, 50ms);
  EXPECT_LT(worked, 100ms);
}

}  // namespace
