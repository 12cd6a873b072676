// GetSystemInfo as Windows reports it: the logical processors the process may run on, and
// the page size and allocation granularity of an x64 machine.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <thread>

#include "platform/win32.h"

namespace {

TEST(SystemInfo, GetSystemInfoCountsTheLogicalProcessorsTheProcessMayRunOn) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(CPU_COUNT(&allowed)));
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(info.dwAllocationGranularity, 0x10000u);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);

  // Held to one processor, the count is one and the mask names that processor.
  int first = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE && first < 0; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) first = cpu;
  SYSTEM_INFO narrowed{};
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof(one), &one) == 0) GetSystemInfo(&narrowed);
  }).join();
  EXPECT_EQ(narrowed.dwNumberOfProcessors, 1u);
  if (first < 64) {
    EXPECT_EQ(narrowed.dwActiveProcessorMask, DWORD_PTR{1} << first);
  }
}

}  // namespace
