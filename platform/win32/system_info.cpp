/*
 * Reports the machine in a SYSTEM_INFO. Most fields are fixed values for a 64-bit x86 layout, with
 * the system page size added. The processor count and mask come from the set of processors this
 * process may run on, or from the online processor count when that set cannot be read or is empty.
 */
#include "platform/win32/system_info.h"

#include <sched.h>
#include <unistd.h>

#include <cstring>

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  std::memset(info, 0, sizeof(*info));
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  long page = sysconf(_SC_PAGESIZE);
  // A failing sysconf returns -1, so 4096 stands in.
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFFFFFEFFFFull));
  info->dwProcessorType = PROCESSOR_AMD_X8664;
  info->dwAllocationGranularity = 0x10000;
  info->wProcessorLevel = 6;
  // The processors this process may run on, as Windows counts them for the process.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) {
    info->dwNumberOfProcessors = static_cast<DWORD>(CPU_COUNT(&set));
    for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) info->dwActiveProcessorMask |= DWORD_PTR{1} << cpu;
    return;
  }
  // With 4 online processors the mask becomes 0xF; the count falls to 1 when sysconf fails.
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = online > 0 ? static_cast<DWORD>(online) : 1;
  for (DWORD cpu = 0; cpu < info->dwNumberOfProcessors && cpu < 64; ++cpu)
    info->dwActiveProcessorMask |= DWORD_PTR{1} << cpu;
}
