// The reporter's exported configuration calls: each is noted, kept, and turned into a new
// plan for the crash handler (see CrashHandler.h).
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrashReporter.h"
#include "outside/bugtrap/CrashHandler.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

// Holds what every configuration call has set so far; each call changes it and then rebuilds a
// whole new plan from it, not just the part that changed.
struct CRASH_SETTINGS {
  std::wstring appName;
  DWORD flags = 0;
  std::wstring supportUrl;
  std::wstring supportServer;
  unsigned short supportPort = 0;
  // Starts as send, so until BT_SetActivityType chooses save, reports go to crash/pending.
  int activity = CRASH_ACTIVITY_SEND;
  std::wstring reportFolder;
  std::vector<std::string> logFiles;  // native paths, resolved once when added
  CRASH_ERROR_HANDLER preHandler = nullptr;
  INT_PTR preParam = 0;
  CRASH_ERROR_HANDLER postHandler = nullptr;
  INT_PTR postParam = 0;
};

// Guards s_settings and s_plans; Configure holds it while changing the settings and publishing the
// plan built from them.
std::mutex s_lock;
CRASH_SETTINGS s_settings;
// Every plan ever published stays alive: a crash may be reading an older one.
std::vector<std::unique_ptr<CRASH_PLAN>> s_plans;

constexpr unsigned kDefaultTimeLimit = 10;

// Only a whole decimal number from 1 to 3600 is taken; "5s" (end stops at 's'), "0" or "4000" all
// give the default of 10 seconds.
unsigned TimeLimitSeconds() {
  const char* text = std::getenv("CRASHREPORTER_TIME_LIMIT");
  if (!text || !*text) return kDefaultTimeLimit;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 10);
  return (*end || value == 0 || value > 3600) ? kDefaultTimeLimit : static_cast<unsigned>(value);
}

std::string Utf8(const std::wstring& text) { return win32::WideToUtf8(text); }

// The folder from BT_SetReportFilePath counts only in save mode; show, send, unknown activities
// and save with an empty folder all use the program folder's crash/pending.
std::wstring ReportFolder(const CRASH_SETTINGS& settings) {
  if (settings.activity == CRASH_ACTIVITY_SAVE && !settings.reportFolder.empty()) return settings.reportFolder;
  // Shown and sent reports wait here: no dialog is shown and nothing is sent.
  return outside::ProgramFolder() + L"/crash/pending";
}

// "/a/b/c" -> "/a", "/a/b", "/a/b/c".
std::vector<std::string> FoldersDownTo(const std::string& path) {
  // The search starts at index 1 so a leading slash gives no empty first entry; PublishPlan strips
  // trailing slashes first, so the last entry never repeats the one before it.
  std::vector<std::string> folders;
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    folders.push_back(path.substr(0, at));
  folders.push_back(path);
  return folders;
}

// A name with no slash is returned whole.
std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Unknown activity values are shown as their bare number.
std::string ActivityText(int activity) {
  switch (activity) {
    case CRASH_ACTIVITY_SHOW: return "1 (show: kept in crash/pending, no dialog here)";
    case CRASH_ACTIVITY_SAVE: return "2 (save)";
    case CRASH_ACTIVITY_SEND: return "4 (send: kept in crash/pending, nothing is sent)";
    default: return std::to_string(activity);
  }
}

// Called with s_lock held.
void PublishPlan() {
  // A fresh plan is built rather than the published one edited, because a crash handler may be
  // reading that one with no lock.
  auto plan = std::make_unique<CRASH_PLAN>();
  std::string base = win32::ToNativePath(ReportFolder(s_settings));
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  plan->base = base;
  plan->baseFolders = FoldersDownTo(base);
  // Formatted here, because the crash handler cannot allocate; it writes this text into the report
  // unchanged.
  plan->configuration =
      "configuration:\n  application: " + Utf8(s_settings.appName) + "\n  flags: " + std::to_string(s_settings.flags) +
      "\n  support URL: " + Utf8(s_settings.supportUrl) + "\n  support server: " + Utf8(s_settings.supportServer) +
      " port " + std::to_string(s_settings.supportPort) + "\n  activity: " + ActivityText(s_settings.activity) +
      "\n  report folder: " + base + "\n  pre-error handler: " + (s_settings.preHandler ? "set" : "none") +
      "\n  post-error handler: " + (s_settings.postHandler ? "set" : "none") + "\n";
  // Copies are numbered in the order the files were added, with two digits at least: the fourth,
  // "/p/finfo.txt", becomes "04-finfo.txt". The number keeps two files with the same name apart in
  // the files folder, where copies are opened with O_EXCL.
  int number = 0;
  for (const std::string& path : s_settings.logFiles) {
    std::string prefix = std::to_string(++number);
    if (prefix.size() < 2) prefix.insert(0, "0");
    plan->attachments.push_back({path, prefix + "-" + FileNameOf(path)});
  }
  plan->preHandler = s_settings.preHandler;
  plan->preParam = s_settings.preParam;
  plan->postHandler = s_settings.postHandler;
  plan->postParam = s_settings.postParam;
  // Stored in s_plans after publishing, so every plan a handler may hold stays alive for the
  // process's life.
  PublishCrashPlan(plan.get());
  s_plans.push_back(std::move(plan));
}

template <typename Change>
void Configure(const outside::CCallRecord& record, Change change) {
  // The call is recorded before the lock is taken, so it is logged even when the change or the new
  // plan fails.
  try {
    record.Write();
    std::lock_guard<std::mutex> guard(s_lock);
    change(s_settings);
    PublishPlan();
  } catch (...) {
    // Out of memory while configuring: the previous plan stays in force.
  }
}

// Handler addresses are recorded as numbers, so the call record shows which function was set.
int64_t PointerNumber(const void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); }

}  // namespace

extern "C" {

void BT_SetAppName(LPCWSTR appName) {
  // A null name is stored as empty text.
  Configure(outside::CCallRecord("CrashReporter", "BT_SetAppName").Arg("appName", appName),
            [&](CRASH_SETTINGS& s) { s.appName = appName ? appName : L""; });
}

void BT_SetFlags(DWORD flags) {
  Configure(outside::CCallRecord("CrashReporter", "BT_SetFlags").Arg("flags", static_cast<int64_t>(flags)),
            [&](CRASH_SETTINGS& s) { s.flags = flags; });
}

void BT_SetSupportURL(LPCWSTR url) {
  Configure(outside::CCallRecord("CrashReporter", "BT_SetSupportURL").Arg("url", url),
            [&](CRASH_SETTINGS& s) { s.supportUrl = url ? url : L""; });
}

void BT_AddLogFile(LPCWSTR path) {
  Configure(outside::CCallRecord("CrashReporter", "BT_AddLogFile").Arg("path", path), [&](CRASH_SETTINGS& s) {
    // A null or empty path is skipped; others are converted to a native path once, here, not at
    // crash time.
    if (path && *path) s.logFiles.push_back(win32::ToNativePath(path));
  });
}

void BT_SetPreErrHandler(CRASH_ERROR_HANDLER handler, INT_PTR param) {
  Configure(outside::CCallRecord("CrashReporter", "BT_SetPreErrHandler")
                .Arg("handler", PointerNumber(reinterpret_cast<const void*>(handler)))
                .Arg("param", static_cast<int64_t>(param)),
            [&](CRASH_SETTINGS& s) {
              s.preHandler = handler;
              s.preParam = param;
            });
}

void BT_SetPostErrHandler(CRASH_ERROR_HANDLER handler, INT_PTR param) {
  Configure(outside::CCallRecord("CrashReporter", "BT_SetPostErrHandler")
                .Arg("handler", PointerNumber(reinterpret_cast<const void*>(handler)))
                .Arg("param", static_cast<int64_t>(param)),
            [&](CRASH_SETTINGS& s) {
              s.postHandler = handler;
              s.postParam = param;
            });
}

void BT_InstallSehFilter() {
  // The limit is read from the environment once, when the handlers are installed; the empty change
  // still records the call and republishes the plan.
  unsigned limit = TimeLimitSeconds();
  Configure(outside::CCallRecord("CrashReporter", "BT_InstallSehFilter").Arg("timeLimitSeconds", limit),
            [&](CRASH_SETTINGS&) {});
  // Runs after Configure, whose failures are swallowed, so the handlers are installed either way.
  InstallCrashHandlers(limit);
}

void BT_SetSupportServer(LPCWSTR server, unsigned short port) {
  Configure(outside::CCallRecord("CrashReporter", "BT_SetSupportServer").Arg("server", server).Arg("port", port),
            [&](CRASH_SETTINGS& s) {
              s.supportServer = server ? server : L"";
              s.supportPort = port;
            });
}

void BT_SetActivityType(int activity) {
  // The value is stored as given; an unknown one is written into the report as a number and sends
  // reports to crash/pending.
  Configure(outside::CCallRecord("CrashReporter", "BT_SetActivityType").Arg("activity", activity),
            [&](CRASH_SETTINGS& s) { s.activity = activity; });
}

void BT_SetReportFilePath(LPCWSTR folder) {
  // A null or empty folder clears the setting, and reports go back to crash/pending.
  Configure(outside::CCallRecord("CrashReporter", "BT_SetReportFilePath").Arg("folder", folder),
            [&](CRASH_SETTINGS& s) { s.reportFolder = folder ? folder : L""; });
}
}
