// MonitorKit (MonitorKit.dll): the usage and state records of the shells. Here the records
// are sent nowhere: each call is kept as one JSON line in "Logs/MonitorRecords.jsonl" of the
// program folder (and noted in the shared call log). The two system texts are read from the
// system itself.
#pragma once

#include <string>

#include "OutsideExport.h"
#include "platform/win32/types.h"

namespace MonitorFuncNamespace {

// An action of the program (1: the quotes client started).
OUTSIDE_API void MonitorActionRecord(int action);
// A configuration or state record: key and value as narrow (UTF-8) texts; type 1 asks that it
// be sent only once, 0 every time.
OUTSIDE_API void MonitorConfigRecord(const char* key, const char* value, int type);
// After a crash report was written: whether the crash should be probed.
OUTSIDE_API void MonitorProbeCrash();
// The records end with the program.
OUTSIDE_API void MonitorExit();

}  // namespace MonitorFuncNamespace

// A statistic of the given type with its text (type 14: exits and rights).
OUTSIDE_API void RecStatisticsDataFuncType(int type, const wchar_t* value);
// Asks for the statistics to be uploaded in the given mode, answering to the window.
OUTSIDE_API void RequestStatisticsDataMode(int uploadType, HWND window);
// The updater's notice that a new version was downloaded (WM_CLIENT_DOWNFINISH's parameters):
// recorded, and posted on to the window as WM_OP_UPDATE_NOTICE with the same parameters.
OUTSIDE_API void CheckUpdatePackageStateByMsg(HWND window, WPARAM wParam, LPARAM lParam);

// The processor's name ("model name" of /proc/cpuinfo, blanks collapsed), "" when unknown.
OUTSIDE_API std::wstring GetCPUNameFormat();
// The system's name and version (PRETTY_NAME of /etc/os-release), "" when unknown. The
// arguments (detail level, with build number) ask for details this text does not have.
OUTSIDE_API std::wstring GetOSVersion(int detail, bool withBuild);

namespace MonitorFuncNamespace {
// The same calls under the namespace, for callers that name it.
using ::CheckUpdatePackageStateByMsg;
using ::GetCPUNameFormat;
using ::GetOSVersion;
using ::RecStatisticsDataFuncType;
using ::RequestStatisticsDataMode;
}  // namespace MonitorFuncNamespace
