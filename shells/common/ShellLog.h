// The shells' trace through LogKit: three process-wide loggers, made during static
// construction before the application object and released after it (its destructor still
// writes "~COrbAppApp"), and tagged lines on a channel of their own.
//
//   g_pAppLogger       "COrbAppApp", runtime file (dealhost renames it "RuntimeTrade.log")
//   g_pBusinessLogger  "Business", business file; the shells write nothing there themselves
//   g_pPerfLogger      "PerfDetect", performance file: banners and the system line
//
// Each program defines, in one file and in this order:
//   static CShellLoggers s_loggers;
//   static COrbAppApp theApp(...);
#pragma once

#include "LogKit.h"
#include "platform/win32/types.h"

extern LightLogger::CLogger* g_pAppLogger;
extern LightLogger::CLogger* g_pBusinessLogger;
extern LightLogger::CLogger* g_pPerfLogger;

// The level of the shells' own lines; tagged lines are written at the detail level.
constexpr int kShellLogLevel = 20000;
constexpr int kTaggedLogLevel = 10000;

// Makes the three loggers; its end releases them in the reverse order.
class CShellLoggers {
 public:
  CShellLoggers();
  ~CShellLoggers();
  CShellLoggers(const CShellLoggers&) = delete;
  CShellLoggers& operator=(const CShellLoggers&) = delete;
};

// A line of the start-up, exit and check code at the shells' level (nothing when the logger
// is gone).
void WriteAppLine(LPCWSTR text);
void WritePerfLine(LPCWSTR text);

// Formats the arguments into 2048 wide characters (a longer text is cut to 2047 and kept),
// then writes it at the detail level on the runtime logger of the channel `tag`, whose level
// is set to the detail level first. Texts that come from outside (files, other programs)
// are passed as "%s" arguments, never as the format.
void WriteTaggedLog(LPCWSTR tag, LPCWSTR format, ...);
