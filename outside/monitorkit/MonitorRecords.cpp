// MonitorKit's record calls: each is kept as a JSON line in Logs/MonitorRecords.jsonl (the
// records a monitoring service would receive; here they go nowhere else) and noted in the
// shared call log. The check of a downloaded update package also tells the main frame.
#include <cstdint>
#include <string>

#include "MonitorKit.h"
#include "WindowMessages.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

void Keep(const outside::CCallRecord& record) {
  std::wstring logs = outside::LogsFolder();
  if (!logs.empty()) record.WriteTo(win32::ToNativePath(logs + L"/MonitorRecords.jsonl"));
  record.Write();
}

int64_t WindowNumber(HWND window) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(window)); }

}  // namespace

namespace MonitorFuncNamespace {

void MonitorActionRecord(int action) {
  try {
    Keep(outside::CCallRecord("MonitorKit", "MonitorActionRecord").Arg("action", action));
  } catch (...) {}
}

void MonitorConfigRecord(const char* key, const char* value, int type) {
  try {
    Keep(outside::CCallRecord("MonitorKit", "MonitorConfigRecord")
             .Arg("key", key)
             .Arg("value", value)
             .Arg("type", type));
  } catch (...) {}
}

void MonitorProbeCrash() {
  try {
    Keep(outside::CCallRecord("MonitorKit", "MonitorProbeCrash"));
  } catch (...) {}
}

void MonitorExit() {
  try {
    Keep(outside::CCallRecord("MonitorKit", "MonitorExit"));
  } catch (...) {}
}

}  // namespace MonitorFuncNamespace

void RecStatisticsDataFuncType(int type, const wchar_t* value) {
  try {
    Keep(outside::CCallRecord("MonitorKit", "RecStatisticsDataFuncType").Arg("type", type).Arg("value", value));
  } catch (...) {}
}

void RequestStatisticsDataMode(int uploadType, HWND window) {
  try {
    Keep(outside::CCallRecord("MonitorKit", "RequestStatisticsDataMode")
             .Arg("uploadType", uploadType)
             .Arg("window", WindowNumber(window)));
  } catch (...) {}
}

void CheckUpdatePackageStateByMsg(HWND window, WPARAM wParam, LPARAM lParam) {
  try {
    Keep(outside::CCallRecord("MonitorKit", "CheckUpdatePackageStateByMsg")
             .Arg("window", WindowNumber(window))
             .Arg("wParam", static_cast<int64_t>(wParam))
             .Arg("lParam", static_cast<int64_t>(lParam)));
    // The package waits for the next start: the frame hands the notice on to the environment,
    // which tells the user.
    PostMessageW(window, WM_OP_UPDATE_NOTICE, wParam, lParam);
  } catch (...) {}
}
