// The time of an update run in one place that tests replace: the clock the run reads and
// sleeps on, and how long it waits between its looks.
#pragma once

#include <functional>

#include "platform/win32.h"

struct UpdateTimings {
  // Milliseconds since some start (durations are differences of two readings).
  std::function<DWORD()> now = [] { return GetTickCount(); };
  std::function<void(DWORD milliseconds)> sleep = [](DWORD milliseconds) { Sleep(milliseconds); };

  DWORD lockRetryMs = 1500;       // after each failed try of the client lock (three tries)
  DWORD clientPollMs = 50;        // the starting client's end, and the wait between passes
  DWORD otherClientPollMs = 200;  // the installation's other clients
};
