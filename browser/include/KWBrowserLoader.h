// KWBrowserLoader.dll, the library through which programs reach the embedded browser. This is
// the header shared with the hosts. The process-wide CKWBrowserLoader decides at its first use
// which browser core the process runs, the new one in the program folder's "NewCefEngine"
// or the older one in the program folder itself, loads it with its engine library, and from
// then on reaches it only through the core's exports. Inside the engine's sub-process
// executable (KWWeb.exe) it loads the core beside that executable instead of choosing.
//
//   CKWBrowserLoader* loader = CKWBrowserLoader::GetInstance();  // chooses and loads, once
//   loader->InitializeBrowserEngine(instance);                    // at start-up
//   ...
//   loader->ShutdownBrowserEngine();                              // at exit
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "BrowserMessages.h"
#include "CCacheIndexFileFixer.h"
#include "CChromeWndManager.h"
#include "ChromeWndInterface.h"
#include "KWBrowserLoaderExport.h"
#include "platform/win32/types.h"

class KWBROWSERLOADER_API CKWBrowserLoader {
 public:
  // The object lives as long as the process; nothing is released here.
  ~CKWBrowserLoader();

  // The process-wide loader, never null. The first call, on any thread, chooses and loads the
  // core; callers meanwhile wait for it. The outcome shows only in the log, the general
  // configuration's flags and the forwarders' results.
  static CKWBrowserLoader* GetInstance();

  // The core's exports, looked up at every call. Each passes arguments and result through
  // and, when the core or the export is missing, logs and returns the fallback (0, false).
  // 1 when the core's InitializeBrowserEngine was called (its own result is not passed on).
  // Without that export the core is forgotten, so later calls find nothing.
  int InitializeBrowserEngine(HINSTANCE instance);
  void ShutdownBrowserEngine();
  int ExcuteCefSubProcess(HINSTANCE instance);
  int SetGlobalCookie(const wchar_t* domain, const wchar_t* name, const wchar_t* value);
  int DeleteGlobalCookie(const wchar_t* domain, const wchar_t* name);
  int GetGlobalCookie(const wchar_t* domain, const wchar_t* names, HWND target);
  bool TryCloseCef();
  int GetLiveBrowserCount();

  // The window that gets WM_OP_READY_EXIT when the last browser has closed.
  HWND GetMainWindow() const;
  void SetMainWindow(HWND window);
  // TRUE: the new core; FALSE: the older one.
  int IsUseNewCefCore();
  // The loaded core, null when none is.
  HMODULE& GetWebCefCoreDll();

 private:
  CKWBrowserLoader();

  // The one-time start: the sub-process's own load, or the flags, the choice and the load.
  void InitConfig();
  // The choice: the user's setting forcing the older core, Windows XP, then the share of
  // machines; after choosing the older core, the check of its cache.
  void InitCefCoreFlag();
  // True when this process is the engine's sub-process executable; its core is then loaded.
  bool InitSubProcConfig();
  // The engine library and the chosen core from the program folder; 1 when both loaded.
  int LoadCefModule();
  // The same from the sub-process executable's folder, without changing the current folder.
  int LoadSubProcCefModule(const std::wstring& folder);
  int IsOSVersionXp();
  // Nothing to release: the libraries stay loaded until the process ends.
  void ReleaseSource();

  // The core choice by share of machines. This machine's number (1 to 100, drawn once and
  // kept in config\NewCefLocalConfig.ini of the program folder) against the limit from the
  // last user's commonConfig.view.txt: true when the number is less than or equal to it.
  bool ShowUseNewCoreBySwitchRatio(int limit);
  // The limit in per cent of machines, 100 when it cannot be read.
  int GetRemoteRatioValue();
  // The last user's workspace folder, or an empty text.
  std::wstring QueryLastUserRightDirPath();
  // The integer "value" of the first element under "keyValueConfig" whose "key" is `key`.
  bool ParseCommonConfigEx(const char* text, int length, const std::string& key, int& value);

  // Set once the one-time start has run; read without the lock first.
  static std::atomic<bool> m_bInitialized;
  static std::mutex m_mutex;

  HWND m_hMainWnd = nullptr;
  BOOL m_bUseNewCefCore = TRUE;
  HMODULE m_hLibcefDll = nullptr;
  HMODULE m_hWebCefCoreDll = nullptr;
};
