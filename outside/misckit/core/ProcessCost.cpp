// The process-cost check of the main frame's timer: interval and limits from
// config\ProcessCost.ini, the process's use read from /proc.
#include <dirent.h>

#include <fstream>
#include <string>

#include <json/value.h>

#include "MiscKit.h"
#include "text/TrimBlanks.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "platform/win32.h"

namespace {

// A larger interval overflows the 32-bit millisecond count of the timer it sets.
constexpr long long kMaxMinutes = 0xFFFFFFFFu / 60000;

// The path is built again on every call, so each check reads config\ProcessCost.ini as it stands
// at that moment.
std::wstring CostFile() { return misckit::InstallationFile(L"config\\ProcessCost.ini"); }

// -1 marks a memory or thread figure that the status file did not supply; handles starts at 0
// because it is counted up one open file at a time.
struct Usage {
  long long memoryKB = -1;
  long long threads = -1;
  long long handles = 0;
};

// Reads the "VmRSS:" line (in kB) and the "Threads:" line of /proc/<pid>/status. std::stoll skips
// the blanks after the label, so "VmRSS:\t  2048 kB" gives 2048. The result is true only when a
// Threads line was found, so a process with no status file gives false. std::stoll throws on a
// value with no digits, and the caller's catch absorbs that.
bool ReadUsage(DWORD processId, Usage& usage) {
  std::string folder = "/proc/" + std::to_string(processId);
  std::ifstream status(folder + "/status");
  if (!status) return false;
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) usage.memoryKB = std::stoll(line.substr(6));
    if (line.rfind("Threads:", 0) == 0) usage.threads = std::stoll(line.substr(8));
  }
  // The process's open files stand for its handles.
  if (DIR* fds = opendir((folder + "/fd").c_str())) {
    // Names starting with a dot, such as "." and "..", are not counted. A process whose fd folder
    // cannot be opened keeps handles at 0.
    while (dirent* entry = readdir(fds))
      if (entry->d_name[0] != '.') ++usage.handles;
    closedir(fds);
  }
  return usage.threads >= 0;
}

// GetPrivateProfileIntW answers 0 for an absent key, and a limit of 0 or less switches that check
// off.
long long Limit(const wchar_t* key) { return GetPrivateProfileIntW(L"ProcessCost", key, 0, CostFile().c_str()); }

}  // namespace

namespace ProcessCostInfo {

// Sets minutes only for a whole number from 1 to kMaxMinutes (4294967295 / 60000 = 71582), so the
// caller's value is left as it was otherwise. A missing file, an empty key, 0 or a negative number
// gives false without a log line. Text that is not a number, such as "5min", or a number over
// 71582, such as "99999999", is logged.
bool CheckCostConfigExist(int& minutes, void*) {
  try {
    std::wstring file = CostFile();
    if (!PathFileExistsW(file.c_str())) return false;
    std::wstring text = TrimBlanks(misckit::IniText(file, L"ProcessCost", L"CheckMinutes"));
    if (text.empty()) return false;
    long long value = 0;
    if (!misckit::ParseInt(text, value) || value > kMaxMinutes) {
      misckit::LogLine(L"" + file + L": CheckMinutes is not a number of minutes: " + text);
      return false;
    }
    if (value <= 0) return false;
    minutes = static_cast<int>(value);
    return true;
  } catch (...) {
    return false;
  }
}

void IsExeCostInfoLegal(DWORD processId, HWND window) {
  try {
    outside::CCallRecord record("MiscKit", "ProcessCostInfo::IsExeCostInfoLegal");
    record.Arg("processId", static_cast<int64_t>(processId))
        .Arg("window", static_cast<int64_t>(reinterpret_cast<intptr_t>(window)));
    Usage usage;
    if (!ReadUsage(processId, usage)) {
      misckit::LogLine(L"no process " + std::to_wstring(processId) + L" to check");
      record.Arg("error", "no such process").Write();
      return;
    }
    struct Check {
      const char* name;
      long long value;
      long long limit;
    };
    // MaxMemoryMB is turned into kB to match VmRSS, so 512 becomes 524288.
    const Check checks[] = {{"memoryKB", usage.memoryKB, Limit(L"MaxMemoryMB") * 1024},
                            {"threads", usage.threads, Limit(L"MaxThreads")},
                            {"handles", usage.handles, Limit(L"MaxHandles")}};
    Json::Value exceeded(Json::arrayValue);
    for (const Check& check : checks) {
      record.Arg(check.name, static_cast<int64_t>(check.value));
      // A check whose limit is 0 never counts as exceeded, whatever the value.
      if (check.limit > 0 && check.value > check.limit) exceeded.append(check.name);
    }
    // "legal" is true only when no check was exceeded; "exceeded" lists the names of those that
    // were, in the order memoryKB, threads, handles.
    record.Arg("legal", exceeded.empty()).Arg("exceeded", exceeded).Write();
    if (!exceeded.empty()) misckit::LogLine(L"process " + std::to_wstring(processId) + L" is over its cost limits");
  } catch (...) {}
}

}  // namespace ProcessCostInfo
