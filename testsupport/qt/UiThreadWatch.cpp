/*
 * Keeps the longest stretch between turns of a 20 ms timer, less what the thread waited for a CPU
 * meanwhile; CloseGap pumps until one more turn so the stretch still open is counted too.
 */
#include "testsupport/qt/UiThreadWatch.h"

#include <time.h>

#include <algorithm>
#include <fstream>

#include "testsupport/qt/QtTestApplication.h"

namespace testsupport {

std::chrono::nanoseconds ThreadCpuWait() {
  // "<time on a CPU> <time waiting on a run queue> <time slices>", in nanoseconds.
  std::ifstream stats("/proc/thread-self/schedstat");
  long long onCpu = 0, waiting = 0;
  // A missing or unparsable schedstat gives zero on every read, so the differences taken from it
  // are zero and nothing is subtracted.
  if (!(stats >> onCpu >> waiting)) return std::chrono::nanoseconds(0);
  return std::chrono::nanoseconds(waiting);
}

std::chrono::nanoseconds ThreadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

CUiThreadWatch::CUiThreadWatch() : m_lastTurn(std::chrono::steady_clock::now()), m_lastCpuWait(ThreadCpuWait()) {
  m_timer.setInterval(20);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Turn(); });
  m_timer.start();
}

void CUiThreadWatch::Turn() {
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::nanoseconds cpuWait = ThreadCpuWait();
  // Example: 350 ms since the last turn, with 40 ms more run-queue wait in between, counts as 310
  // ms.
  m_longest = std::max(m_longest, (now - m_lastTurn) - (cpuWait - m_lastCpuWait));
  m_lastTurn = now;
  m_lastCpuWait = cpuWait;
  ++m_turns;
}

bool CUiThreadWatch::CloseGap() {
  // The count is taken before pumping, so only a turn that comes after the call ends the wait;
  // PumpUntil's false (no turn in time) is passed on.
  const int turns = m_turns;
  return PumpUntil([&] { return m_turns > turns; });
}

std::chrono::milliseconds CUiThreadWatch::Longest() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest);
}

}  // namespace testsupport
