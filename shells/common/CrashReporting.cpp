#include "CrashReporting.h"

#include "ShellLog.h"

void SetUpCrashReporting(SHELL_KIND, const CAppConfig&) {
  WriteAppLine(L"bugtrap start");
  WriteAppLine(L"bugtrap end");
}
