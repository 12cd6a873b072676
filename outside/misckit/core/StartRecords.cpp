// Starts and ends of the program, kept in the user's ProcessRecords.ini: one section per
// program (ProgramKey), one key per start that has not ended ("<yyyymmdd>-<hhmmss.mmm>-<pid>"),
// removed again by a clean end. A start of an earlier day is forgotten at the next start.
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "MiscKit.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

std::mutex s_lock;
std::wstring s_startKey;  // this process's start, once noted

std::wstring Today() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  wchar_t text[16];
  std::swprintf(text, 16, L"%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

std::wstring NewStartKey() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  wchar_t text[64];
  std::swprintf(text, 64, L"%04d%02d%02d-%02d%02d%02d.%03ld-%ld", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, static_cast<long>(now.tv_usec / 1000),
                static_cast<long>(getpid()));
  return text;
}

std::wstring RecordsFile() { return misckit::UserStateFile(L"ProcessRecords.ini"); }

}  // namespace

namespace MiscKitFuncNamespace {

int GetTodayCrashNum() {
  try {
    std::lock_guard<std::mutex> guard(s_lock);
    std::wstring file = RecordsFile();
    if (file.empty()) return 1;  // this start is the only one known
    std::wstring section = misckit::ProgramKey();
    if (s_startKey.empty()) {
      s_startKey = NewStartKey();
      if (!WritePrivateProfileStringW(section.c_str(), s_startKey.c_str(), outside::ProgramPath().c_str(),
                                      file.c_str()))
        misckit::LogLine(L"cannot note the start in " + file);
    }
    std::wstring today = Today();
    int open = 0;
    for (const std::wstring& key : misckit::IniKeyNames(file, section)) {
      if (key.compare(0, today.size(), today) == 0) ++open;
      else WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, file.c_str());
    }
    // This start counts even when it could not be written down.
    return open > 0 ? open : 1;
  } catch (...) {
    return 1;
  }
}

void ProcessEndRecord() {
  try {
    std::lock_guard<std::mutex> guard(s_lock);
    outside::CCallRecord("MiscKit", "ProcessEndRecord").Write();
    if (s_startKey.empty()) return;
    std::wstring file = RecordsFile();
    if (!file.empty())
      WritePrivateProfileStringW(misckit::ProgramKey().c_str(), s_startKey.c_str(), nullptr, file.c_str());
    s_startKey.clear();
  } catch (...) {}
}

}  // namespace MiscKitFuncNamespace
