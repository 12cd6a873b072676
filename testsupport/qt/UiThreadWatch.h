// The calling thread's event loop watched while the object lives: a timer due every 20 ms
// counts its turns and notes the longest time between two of them that the thread spent on its
// own work or waits (a long computation, a blocking read, a modal loop). Time the thread spent
// ready to run but waiting for a CPU (the kernel's run-queue wait: a loaded machine's share) is
// not counted, so a bound on the stillness holds however loaded the machine is.
//
//   testsupport::CUiThreadWatch watch;
//   ...                                         // the page floods the host, the event loop runs
//   ASSERT_TRUE(watch.CloseGap());
//   EXPECT_LT(watch.Longest(), std::chrono::milliseconds(500));
#pragma once

#include <QTimer>

#include <chrono>

namespace testsupport {

class CUiThreadWatch {
 public:
  CUiThreadWatch();
  CUiThreadWatch(const CUiThreadWatch&) = delete;
  CUiThreadWatch& operator=(const CUiThreadWatch&) = delete;

  // The longest the thread went without a turn of its loop, its waits for a CPU left out.
  std::chrono::milliseconds Longest() const;
  // The timer's turns so far.
  int Turns() const { return m_turns; }
  // Runs the event loop until the timer's next turn, which closes the gap the thread is in now
  // (Longest leaves an open gap out): false when no turn came within the kit's patience.
  bool CloseGap();

 private:
  void Turn();

  QTimer m_timer;
  std::chrono::steady_clock::time_point m_lastTurn;
  std::chrono::nanoseconds m_lastCpuWait{0};
  std::chrono::nanoseconds m_longest{0};
  int m_turns = 0;
};

// The calling thread's time so far spent ready to run but waiting for a CPU
// (/proc/thread-self/schedstat); zero where the kernel keeps no such count.
std::chrono::nanoseconds ThreadCpuWait();
// The calling thread's time so far on a CPU: its own work, whatever the load (a test's measure
// of what something costs the thread, where its wall time would tell the machine's load).
std::chrono::nanoseconds ThreadCpuTime();

}  // namespace testsupport
