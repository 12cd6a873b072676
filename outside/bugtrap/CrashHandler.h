// What the crash handler does, prepared in full while the program configures the reporter:
// inside a signal handler nothing may allocate or take a lock, so paths are native and the
// configuration text is formatted in advance. A plan is never changed after it is published;
// each configuration call publishes a new one.
#pragma once

#include <string>
#include <vector>

#include "CrashReporter.h"

struct CRASH_ATTACHMENT {
  std::string path;  // native path of the file to copy
  std::string copy;  // its name in the report's "files" folder
};

struct CRASH_PLAN {
  std::vector<std::string> baseFolders;  // the report folder and each folder above it, outermost first
  std::string base;                      // the folder each report folder is made in
  std::string configuration;             // lines of the report's configuration part
  std::vector<CRASH_ATTACHMENT> attachments;
  CRASH_ERROR_HANDLER preHandler = nullptr;
  INT_PTR preParam = 0;
  CRASH_ERROR_HANDLER postHandler = nullptr;
  INT_PTR postParam = 0;
};

// Publishes the plan the crash handler follows from now on.
void PublishCrashPlan(const CRASH_PLAN* plan);
// Installs the handlers of the crash signals, run on the crashing thread's alternate stack (the
// calling thread's, kept for the process's life; every other thread makes its own as it starts:
// ThreadSignalStacks.cpp); the whole handling is cut off after `timeLimitSeconds`.
void InstallCrashHandlers(unsigned timeLimitSeconds);
