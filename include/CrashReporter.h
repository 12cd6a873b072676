// The crash reporter (CrashReporter.dll). A program configures it once; after
// BT_InstallSehFilter a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) runs, on an
// alternate stack: the pre-error handler, a report folder (signal, address, backtrace,
// configuration, copies of the attached files that exist), the post-error handler, then the
// signal's default action, so the process still ends as crashed. The report is kept on this
// machine, readable by its owner only: under the folder of BT_SetReportFilePath for activity 2,
// under "crash/pending" of the program folder for activities 1 and 4. No dialog is shown and
// nothing is sent anywhere. The whole handling is cut off after CRASHREPORTER_TIME_LIMIT
// seconds (default 10), when the default action follows at once.
// Every call is noted in the shared call log.
#pragma once

#include "OutsideExport.h"
#include "platform/win32/types.h"

// What the reporter does with a report.
enum CRASH_REPORT_ACTIVITY {
  CRASH_ACTIVITY_SHOW = 1,  // show it to the user: kept in crash/pending here
  CRASH_ACTIVITY_SAVE = 2,  // save it in the report folder
  CRASH_ACTIVITY_SEND = 4,  // send it to the support server: kept in crash/pending here
};

// A program's handler, called with the parameter given at registration. It runs in the
// crashed process, inside the signal handler, possibly while other threads still run.
typedef void (*CRASH_ERROR_HANDLER)(INT_PTR param);

extern "C" {
OUTSIDE_API void BT_SetAppName(LPCWSTR appName);
OUTSIDE_API void BT_SetFlags(DWORD flags);
OUTSIDE_API void BT_SetSupportURL(LPCWSTR url);
// A file copied into every report when it exists at the crash; opened without following a
// link, and only a regular file is copied.
OUTSIDE_API void BT_AddLogFile(LPCWSTR path);
OUTSIDE_API void BT_SetPreErrHandler(CRASH_ERROR_HANDLER handler, INT_PTR param);
OUTSIDE_API void BT_SetPostErrHandler(CRASH_ERROR_HANDLER handler, INT_PTR param);
OUTSIDE_API void BT_InstallSehFilter();
OUTSIDE_API void BT_SetSupportServer(LPCWSTR server, unsigned short port);
OUTSIDE_API void BT_SetActivityType(int activity);
OUTSIDE_API void BT_SetReportFilePath(LPCWSTR folder);
}
