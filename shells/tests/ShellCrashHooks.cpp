// Crash hooks a crash test preloads into a shell beside the probe (LD_PRELOAD): they crash the
// shell where a crash handler that locks or allocates would hang for good. The probe calls
// ShellCrashHooksCrash on the test's message (kProbeCrash, ShellProbeMessages.h):
//   kCrashInAllocator   the next allocation of any thread crashes inside malloc; every
//                       allocation after it waits forever, as behind the allocator's lock that
//                       the crash left held;
//   kCrashUnderLogLock  a LogKit line is written, and its write() crashes inside LogKit's lock;
//   kCrashStackOverflowOffUiThread
//                       a thread of its own (std::thread, as the libraries start theirs)
//                       recurses until its stack runs out.
// Without a call every hook only forwards to the C library.
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#include "LogKit.h"
#include "shells/tests/ShellProbeMessages.h"
#include "testsupport/StackOverflow.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
ssize_t __write(int fd, const void* data, size_t size);
}

namespace {

enum { kAllocatorPlain, kAllocatorArmed, kAllocatorCrashed };
std::atomic<int> s_allocator{kAllocatorPlain};
std::atomic<bool> s_writeArmed{false};
const char kLogLockMarker[] = "crash hook: a line under the log lock";

int* volatile s_nowhere = nullptr;
void* volatile s_kept = nullptr;

[[noreturn]] void Crash() {
  *s_nowhere = 1;
  __builtin_unreachable();
}

void AllocatorGate() {
  int state = s_allocator.load(std::memory_order_acquire);
  if (state == kAllocatorPlain) return;
  if (state == kAllocatorArmed && s_allocator.compare_exchange_strong(state, kAllocatorCrashed)) Crash();
  for (;;) pause();
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  AllocatorGate();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  AllocatorGate();
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  AllocatorGate();
  return __libc_realloc(block, size);
}

void free(void* block) {
  AllocatorGate();
  __libc_free(block);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (s_writeArmed.load() && memmem(data, size, kLogLockMarker, sizeof(kLogLockMarker) - 1)) {
    s_writeArmed = false;
    Crash();
  }
  return __write(fd, data, size);
}

__attribute__((visibility("default"))) void ShellCrashHooksCrash(int how) {
  if (how == kCrashInAllocator) {
    s_allocator.store(kAllocatorArmed, std::memory_order_release);
    s_kept = malloc(64);
  } else if (how == kCrashUnderLogLock) {
    s_writeArmed = true;
    LightLogger::CLogger* log = LightLogger::CLogger::GetLogger(L"COrbAppApp", LightLogger::LIGHT_LOG_FILE_RUNTIME);
    log->WriteLogLine(L"crash hook: a line under the log lock", LightLogger::kDefaultLogLevel);
    log->Release();
  } else if (how == kCrashStackOverflowOffUiThread) {
    testsupport::OverflowTheStackOnAThread();
  }
}

}  // extern "C"
