// Loading the engine library and the core. The client process loads them from its program
// folder (the current folder, or its parent when the current folder is "NewCefEngine") and
// ends in the program folder; the sub-process loads them from its own folder and leaves the
// current folder alone. The engine library goes first, since the core needs it; a core that
// fails to load takes its engine library with it.
#include "KWBrowserLoader.h"
#include "browser/loader/Guarded.h"
#include "browser/loader/LoaderPaths.h"
#include "browser/loader/LoaderSettings.h"
#include "platform/win32.h"

using kwloader::Log;
using kwloader::LogChannel;

namespace {

// Only absolute paths are loaded: a bare or relative name would be searched for in the
// program's and the current folder and could bring in a library from a folder nobody chose.
HMODULE LoadByPath(const std::wstring& path) {
  if (PathIsRelativeW(path.c_str())) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return LoadLibraryW(path.c_str());
}

int MillisecondsSince(ULONGLONG mark) { return static_cast<int>(GetTickCount64() - mark); }

// An unknown folder (the current one could not be read) is never made current.
void MakeCurrent(const std::wstring& folder) {
  if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
}

}  // namespace

int CKWBrowserLoader::LoadCefModule() {
  return kwloader::Guarded(L"LoadCefModule", 0, [this] {
    const std::wstring orig = kwloader::CurrentDirectory();
    if (orig.empty()) Log(LogChannel::kLoader, L"Failed to get cur dir, Error code: %d", GetLastError());
    std::wstring folder = orig;
    if (kwloader::RemoveNewCefEngineEnding(folder)) Log(LogChannel::kLoader, L"Cur Dir: %s", folder.c_str());

    std::wstring engine;
    std::wstring core;
    if (m_bUseNewCefCore) {
      // The new core's engine finds its own files relative to the current folder.
      const std::wstring coreFolder = folder.empty() ? std::wstring() : kwloader::CombinePath(folder, L"NewCefEngine");
      MakeCurrent(coreFolder);
      engine = kwloader::CombinePath(coreFolder, L"libcef.dll");
      core = kwloader::CombinePath(coreFolder, L"KWBrowserCore.dll");
    } else {
      engine = kwloader::CombinePath(folder, L"libcef.dll");
      core = kwloader::CombinePath(folder, L"BrowserEngine.dll");
    }

    ULONGLONG mark = GetTickCount64();
    m_hLibcefDll = LoadByPath(engine);
    if (!m_hLibcefDll) {
      Log(LogChannel::kLoader, L"failed to load dll: %s, Error Code: %d", engine.c_str(), GetLastError());
      kwloader::NoteLoadFailed(m_bUseNewCefCore);
      const std::wstring now = kwloader::CurrentDirectory();
      if (now.empty()) Log(LogChannel::kLoader, L"Failed to get cur dir, Error code: %d", GetLastError());
      else Log(LogChannel::kLoader, L"GetCurrentDirectory: %s, lpszOriginalDir: %s", now.c_str(), orig.c_str());
      MakeCurrent(orig);
      return 0;
    }
    Log(LogChannel::kLoader, L"succeed to load dll: %s, spend time: %d ms", engine.c_str(), MillisecondsSince(mark));

    mark = GetTickCount64();
    m_hWebCefCoreDll = LoadByPath(core);
    if (!m_hWebCefCoreDll) {
      Log(LogChannel::kLoader, L"failed to load dll: %s, Error Code: %d", core.c_str(), GetLastError());
      kwloader::NoteLoadFailed(m_bUseNewCefCore);
      MakeCurrent(orig);
      FreeLibrary(m_hLibcefDll);
      m_hLibcefDll = nullptr;
      return 0;
    }
    Log(LogChannel::kLoader, L"succeed to load dll: %s, spend time: %d ms", core.c_str(), MillisecondsSince(mark));
    MakeCurrent(folder);  // the program folder, also for the new core
    return 1;
  });
}

int CKWBrowserLoader::LoadSubProcCefModule(const std::wstring& folder) {
  return kwloader::Guarded(L"LoadSubProcCefModule", 0, [&] {
    const std::wstring engine = kwloader::CombinePath(folder, L"libcef.dll");
    const std::wstring core =
        kwloader::CombinePath(folder, m_bUseNewCefCore ? L"KWBrowserCore.dll" : L"BrowserEngine.dll");

    ULONGLONG mark = GetTickCount64();
    m_hLibcefDll = LoadByPath(engine);
    if (!m_hLibcefDll) {
      Log(LogChannel::kLoader, L"[LoadSubProcCefModule] failed to load dll: %s, Error Code: %d", engine.c_str(),
          GetLastError());
      kwloader::NoteLoadFailed(m_bUseNewCefCore);
      return 0;
    }
    Log(LogChannel::kLoader, L"[LoadSubProcCefModule] succeed to load dll: %s, spend time: %d ms", engine.c_str(),
        MillisecondsSince(mark));

    mark = GetTickCount64();
    m_hWebCefCoreDll = LoadByPath(core);
    if (!m_hWebCefCoreDll) {
      Log(LogChannel::kLoader, L"[LoadSubProcCefModule] failed to load dll: %s, Error Code: %d", core.c_str(),
          GetLastError());
      kwloader::NoteLoadFailed(m_bUseNewCefCore);
      FreeLibrary(m_hLibcefDll);
      m_hLibcefDll = nullptr;
      return 0;
    }
    Log(LogChannel::kLoader, L"[LoadSubProcCefModule] succeed to load dll: %s, spend time: %d ms", core.c_str(),
        MillisecondsSince(mark));
    return 1;
  });
}
