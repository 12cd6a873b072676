// A stack overflow off the main thread, for the crash handlers' tests: a thread of its own
// recurses until its stack runs out. Header only, so test hosts that link none of the kit (a
// preloaded library, a program beside the reporter) can use it.
#pragma once

#include <thread>

namespace testsupport {

inline volatile bool s_bottomless = true;

// Each call keeps a frame the compiler cannot drop, and the call is not the last thing it does.
__attribute__((noinline)) inline int Deeper(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (!s_bottomless) return frame[0];
  return Deeper(depth + 1) + frame[0];
}

inline void OverflowTheStackOnAThread() {
  std::thread([] { Deeper(0); }).detach();
}

}  // namespace testsupport
