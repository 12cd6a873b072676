// The benchmarks' measure of one run: a body run in a child process of its own (so each run
// starts with a cold heap), its wall time and its peak resident memory; the best of rounds.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

struct ChildRun {
  double seconds = 0;
  long peakKiB = 0;
  bool ok = false;
};

template <typename Body>
ChildRun RunInChild(Body body) {
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Keeps the shortest time and the highest peak of the runs so far; false when `run` failed.
inline bool KeepBest(ChildRun& best, const ChildRun& run) {
  if (!run.ok) return false;
  best.seconds = best.ok ? std::min(best.seconds, run.seconds) : run.seconds;
  best.peakKiB = std::max(best.peakKiB, run.peakKiB);
  best.ok = true;
  return true;
}
