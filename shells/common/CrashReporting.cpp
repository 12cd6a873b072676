/*
 * Configures the crash reporter in a fixed order: name, flags, support link, the attachments, the
 * prepared crash plan, the handlers and the filter, and last the report action. The crash plan is
 * prepared before the handlers and the filter are installed, so a crash after installation already
 * finds it. The two handlers only forward to the crash plan, after the instance lock is dropped.
 */
#include "CrashReporting.h"

#include "COrbAppApp.h"
#include "CrashPlan.h"
#include "urldialog/CUrlDlg.h"
#include "CrashReporter.h"
#include "MiscKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "platform/win32.h"

const wchar_t kDefaultCrashServerUrl[] = L"http://127.0.0.1:1080/BugTrap/RequestHandler.aspx";

namespace {

constexpr DWORD kCrashFlags = 7;
constexpr unsigned short kCrashServerPort = 9999;

const std::vector<std::wstring> kOrbAppCrashFiles = {
    L"Logs\\Runtime.log",         L"Logs\\ferrowin.log",         L"Logs\\RuntimeDuiLog.log",
    L"Logs\\RuntimeBusiness.log", L"Logs\\cef_debug.log",        L"Logs\\cef_console.log",
    L"Logs\\UserDataOper.log",    L"Logs\\TradePC.log",          L"Logs\\CommonTradeCenter.log",
    L"Logs\\VIPStkTransOper.log", L"Logs\\TradeBusiness.log",    L"Logs\\TradeSkeletonMulti.log",
    L"config\\UserOwnerId.ini",   L"config\\User\\lastuser.ini", L"finfo.txt",
    L"Logs\\PerfDetectTrade.log", L"Logs\\PerfDetect.log",
};

const std::vector<std::wstring> kDealHostCrashFiles = {
    L"finfo.txt",
    L"config\\UserOwnerId.ini",
    L"config\\User\\lastuser.ini",
    L"Logs\\RuntimeTrade.log",
    L"Logs\\RuntimeDuiLog.log",
    L"Logs\\CommonTradeCenterTrade.log",
    L"Logs\\TradePCTrade.log",
    L"Logs\\TradeSkeletonMultiTrade.log",
    L"Logs\\cef_debug.log",
    L"Logs\\cef_console.log",
    L"Logs\\ferrowin.log",
};

std::wstring CrashServerUrl(SHELL_KIND kind) {
  std::wstring remote;
  MiscKitFuncNamespace::GetRemoteConfigUrl(L"BugTrapRemoteConfig", L"url", remote, kind == SHELL_DEALHOST);
  // An empty remote URL falls back to the compiled-in server.
  return remote.empty() ? std::wstring(kDefaultCrashServerUrl) : remote;
}

// "showui" and "save" exactly; every other text (other letter case and "" too) sends.
void SetCrashAction(const std::wstring& operation, const std::wstring& programDir, const std::wstring& server) {
  if (operation == L"showui") {
    BT_SetActivityType(CRASH_ACTIVITY_SHOW);
  } else if (operation == L"save") {
    // Saved reports go into the "crash" folder of the program folder.
    BT_SetReportFilePath(CombinePath(programDir, L"crash").c_str());
    BT_SetActivityType(CRASH_ACTIVITY_SAVE);
  } else {
    BT_SetSupportServer(server.c_str(), kCrashServerPort);
    BT_SetActivityType(CRASH_ACTIVITY_SEND);
  }
}

}  // namespace

const std::vector<std::wstring>& CrashFileNames(SHELL_KIND kind) {
  return kind == SHELL_ORBAPP ? kOrbAppCrashFiles : kDealHostCrashFiles;
}

std::set<std::wstring> CollectCrashAttachments(SHELL_KIND kind, const std::wstring& programDir) {
  // The fixed names pass through a set first, so a name listed twice is added once, and they come
  // out sorted.
  std::set<std::wstring> names(CrashFileNames(kind).begin(), CrashFileNames(kind).end());
  std::set<std::wstring> paths;
  // Only orbapp adds every file found under its Logs folder; a path found both ways is kept once
  // when both spell it the same, as paths is a set.
  if (kind == SHELL_ORBAPP) CollectFilesRecursive(CombinePath(programDir, L"Logs"), paths);
  // PathCombineW's join, without its 260-character limit.
  for (const std::wstring& name : names) paths.insert(win32::CombinePaths(programDir, name));
  return paths;
}

void SetUpCrashReporting(SHELL_KIND kind, const CAppConfig& config) {
  WriteAppLine(L"bugtrap start");
  const std::wstring programDir = GetModuleDir();
  BT_SetAppName(config.Query(kKeyCrashAppName).c_str());
  BT_SetFlags(kCrashFlags);
  BT_SetSupportURL(kHomePageUrl);
  for (const std::wstring& path : CollectCrashAttachments(kind, programDir)) BT_AddLogFile(path.c_str());
  // The plan is built here, before the handlers below can run, so they find every path ready.
  PrepareCrashPlan(kind);
  BT_SetPreErrHandler(PreCrashHandler, 0);
  // Only orbapp gets the post-report handler, so only orbapp's crashes note a probe.
  if (kind == SHELL_ORBAPP) BT_SetPostErrHandler(PostCrashHandler, 0);
  BT_InstallSehFilter();
  // The action comes last, after the filter is in place; the server URL is looked up even when the
  // action saves or shows.
  SetCrashAction(config.Query(kKeyCrashOperation), programDir, CrashServerUrl(kind));
  WriteAppLine(L"bugtrap end");
}

// Both run inside the reporter's signal handler: async-signal-safe only (CrashPlan.h).
void PreCrashHandler(INT_PTR) {
  // The instance lock goes first, so a new start is not held up while the report is built.
  DropInstanceMutexHold();
  RunPreCrashPlan();
}

void PostCrashHandler(INT_PTR) { RunPostCrashPlan(); }
