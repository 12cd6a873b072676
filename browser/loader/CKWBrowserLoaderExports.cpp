// The loader's forwarders to the core's exports. Each looks its export up at every call and
// passes arguments and result through; without a core or the export it logs the lookup's
// error and returns its fallback.
#include "KWBrowserCoreExports.h"
#include "KWBrowserLoader.h"
#include "browser/loader/CoreExport.h"
#include "browser/loader/Guarded.h"
#include "platform/win32.h"

using kwloader::Guarded;
using kwloader::Log;
using kwloader::LogChannel;

namespace {

// Whether a found export is logged before the call (the cookie calls are not).
enum class FoundLine { kLogged, kSilent };

template <class Function>
Function* Export(HMODULE core, const char* name, FoundLine found) {
  Function* function = kwloader::CoreExport<Function>(core, name);
  if (!function) {
    Log(LogChannel::kLoader, L"failed to get %S function，Error Code: %d", name, GetLastError());
    return nullptr;
  }
  if (found == FoundLine::kLogged) Log(LogChannel::kLoader, L"succeed to get %S function.", name);
  return function;
}

}  // namespace

int CKWBrowserLoader::InitializeBrowserEngine(HINSTANCE instance) {
  return Guarded(L"InitializeBrowserEngine", 0, [&] {
    auto* initialize =
        Export<decltype(::InitializeBrowserEngine)>(m_hWebCefCoreDll, "InitializeBrowserEngine", FoundLine::kLogged);
    if (!initialize) {
      // Forgotten but not unloaded: a window manager may already hold a window object whose
      // code lives in the core.
      m_hWebCefCoreDll = nullptr;
      return 0;
    }
    initialize(instance);  // its own result is not passed on
    return 1;
  });
}

void CKWBrowserLoader::ShutdownBrowserEngine() {
  kwloader::GuardedVoid(L"ShutdownBrowserEngine", [&] {
    if (auto* shutdown =
            Export<decltype(::ShutdownBrowserEngine)>(m_hWebCefCoreDll, "ShutdownBrowserEngine", FoundLine::kLogged))
      shutdown();
  });
}

int CKWBrowserLoader::ExcuteCefSubProcess(HINSTANCE instance) {
  return Guarded(L"ExcuteCefSubProcess", 0, [&] {
    auto* execute =
        Export<decltype(::ExcuteCefSubProcess)>(m_hWebCefCoreDll, "ExcuteCefSubProcess", FoundLine::kLogged);
    return execute ? execute(instance) : 0;
  });
}

int CKWBrowserLoader::SetGlobalCookie(const wchar_t* domain, const wchar_t* name, const wchar_t* value) {
  return Guarded(L"SetGlobalCookie", 0, [&] {
    auto* set = Export<decltype(::SetGlobalCookie)>(m_hWebCefCoreDll, "SetGlobalCookie", FoundLine::kSilent);
    return set ? set(domain, name, value) : 0;
  });
}

int CKWBrowserLoader::DeleteGlobalCookie(const wchar_t* domain, const wchar_t* name) {
  return Guarded(L"DeleteGlobalCookie", 0, [&] {
    auto* erase = Export<decltype(::DeleteGlobalCookie)>(m_hWebCefCoreDll, "DeleteGlobalCookie", FoundLine::kSilent);
    return erase ? erase(domain, name) : 0;
  });
}

int CKWBrowserLoader::GetGlobalCookie(const wchar_t* domain, const wchar_t* names, HWND target) {
  return Guarded(L"GetGlobalCookie", 0, [&] {
    auto* get = Export<decltype(::GetGlobalCookie)>(m_hWebCefCoreDll, "GetGlobalCookie", FoundLine::kSilent);
    return get ? get(domain, names, target) : 0;
  });
}

bool CKWBrowserLoader::TryCloseCef() {
  return Guarded(L"TryCloseCef", false, [&] {
    auto* tryClose = Export<decltype(::TryCloseCef)>(m_hWebCefCoreDll, "TryCloseCef", FoundLine::kLogged);
    return tryClose ? tryClose() : false;
  });
}

int CKWBrowserLoader::GetLiveBrowserCount() {
  return Guarded(L"GetLiveBrowserCount", 0, [&] {
    auto* count = Export<decltype(::GetLiveBrowserCount)>(m_hWebCefCoreDll, "GetLiveBrowserCount", FoundLine::kLogged);
    return count ? count() : 0;
  });
}
