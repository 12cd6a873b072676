// The process-wide loader: its one-time start and its accessors. The start either recognises
// the engine's sub-process executable and loads the core beside it, or resets the load flags,
// chooses the core and loads it, falling back once to the older core when the new one fails.
#include "KWBrowserLoader.h"
#include "MiscKit.h"
#include "browser/loader/Guarded.h"
#include "browser/loader/LoaderPaths.h"
#include "browser/loader/LoaderSettings.h"
#include "browser/loader/OsVersion.h"
#include "browser/loader/SubProcessPath.h"
#include "platform/win32.h"

using kwloader::Log;
using kwloader::LogChannel;

std::atomic<bool> CKWBrowserLoader::m_bInitialized{false};
std::mutex CKWBrowserLoader::m_mutex;

CKWBrowserLoader::CKWBrowserLoader() = default;

CKWBrowserLoader::~CKWBrowserLoader() = default;

CKWBrowserLoader* CKWBrowserLoader::GetInstance() {
  static CKWBrowserLoader s_loader;
  // Acquire and release pair up: a caller that sees the start done also sees what it loaded.
  if (!m_bInitialized.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bInitialized.load(std::memory_order_relaxed)) {
      s_loader.InitConfig();
      m_bInitialized.store(true, std::memory_order_release);
    }
  }
  return &s_loader;
}

void CKWBrowserLoader::InitConfig() {
  kwloader::GuardedVoid(L"InitConfig", [this] {
    Log(LogChannel::kLoader, L"Init Config!");
    // The sub-process has loaded its core already; its parent owns the flags and the cache.
    if (InitSubProcConfig()) return;

    kwloader::SetFlag(kwloader::kLoadFailSection, kwloader::kNewCoreFailKey, false);
    kwloader::SetFlag(kwloader::kLoadFailSection, kwloader::kOldCoreFailKey, false);
    InitCefCoreFlag();
    Log(LogChannel::kLoader,
        m_bUseNewCefCore ? L"Decide to use [NewWebCefCore: cef109]!" : L"Decide to use [OldWebCefCore]!");

    if (LoadCefModule() || !m_bUseNewCefCore) return;
    // One more attempt with the older core, and no cache check for it on this path.
    Log(LogChannel::kLoader, L"failed to load NewBrowserEngine, attempt to reload old BrowserEngine!");
    m_bUseNewCefCore = FALSE;
    LoadCefModule();
  });
}

bool CKWBrowserLoader::InitSubProcConfig() {
  return kwloader::Guarded(L"InitSubProcConfig", false, [this] {
    const std::wstring exe = kwloader::ModuleFileName();
    if (exe.empty()) {
      Log(LogChannel::kLoader, L"[InitSubProcConfig] Failed to get cur exe dir, Error code: %d", GetLastError());
      return false;
    }
    Log(LogChannel::kLoader, L"Cur Exe Dir: %s", exe.c_str());
    const kwloader::SubProcessCore core = kwloader::SubProcessKind(exe);
    if (core == kwloader::SubProcessCore::kNone) {
      Log(LogChannel::kLoader, L"[InitCefCoreFlag] Not KWWeb.exe!");
      return false;
    }
    m_bUseNewCefCore = core == kwloader::SubProcessCore::kNew ? TRUE : FALSE;
    Log(LogChannel::kLoader, m_bUseNewCefCore ? L"[InitCefCoreFlag] Now is in NewKWWeb SubProc!"
                                              : L"[InitCefCoreFlag] Now is in OldKWWeb SubProc!");
    // Whatever the load gives, this is the sub-process: nothing is chosen.
    LoadSubProcCefModule(exe.substr(0, exe.size() - kwloader::kSubProcessNameLength));
    return true;
  });
}

void CKWBrowserLoader::InitCefCoreFlag() {
  kwloader::GuardedVoid(L"InitCefCoreFlag", [this] {
    std::wstring forced;
    if (GeneralConfigOper::GetGeneralConfig(kwloader::kBrowserEngineSection, kwloader::kForceOldCoreKey, forced) &&
        forced == L"true") {  // exactly: "True" or "true " choose by the share of machines
      m_bUseNewCefCore = FALSE;
      Log(LogChannel::kLoader,
          L"Forced to use [OldWebCefCore], because of [appGeneralConfig.xml: CurUserNotUseNewCefKernel]");
    } else if (IsOSVersionXp()) {
      m_bUseNewCefCore = FALSE;  // no settings file is read
    } else {
      m_bUseNewCefCore = ShowUseNewCoreBySwitchRatio(GetRemoteRatioValue()) ? TRUE : FALSE;
    }
    if (m_bUseNewCefCore) return;

    const int damaged = CCacheIndexFileFixer::GetInstance().DoFixWork(0);
    Log(LogChannel::kLoader, L"[InitCefCoreFlag] DoFixWork Return bNeedFix:%d.", damaged);
    kwloader::SetFlag(kwloader::kBrowserEngineSection, kwloader::kCacheCorruptKey, damaged != 0);
  });
}

int CKWBrowserLoader::IsOSVersionXp() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) return 0;
  Log(LogChannel::kLoader, L"OS MajorVersion is: %d, MinorVersion is: %d", static_cast<int>(info.dwMajorVersion),
      static_cast<int>(info.dwMinorVersion));
  if (!kwloader::IsXpVersion(info.dwMajorVersion, info.dwMinorVersion)) return 0;
  Log(LogChannel::kLoader, L"The current system is detected as XP system!");
  return 1;
}

void CKWBrowserLoader::ReleaseSource() {}

HWND CKWBrowserLoader::GetMainWindow() const { return m_hMainWnd; }

void CKWBrowserLoader::SetMainWindow(HWND window) { m_hMainWnd = window; }

int CKWBrowserLoader::IsUseNewCefCore() { return m_bUseNewCefCore; }

HMODULE& CKWBrowserLoader::GetWebCefCoreDll() { return m_hWebCefCoreDll; }
