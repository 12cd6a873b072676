#include "CoreModule.h"

#include <cstdio>
#include <mutex>

#include "CoreFolders.h"
#include "platform/mfc/gdi.h"
#include "platform/mfc/module_state.h"
#include "platform/win32/module.h"

namespace kwcore {
namespace {

AFX_EXTENSION_MODULE s_extensionModule;
std::wstring* s_coreFolder = nullptr;  // for the process's life: read during its exit too
HICON s_popupIcon = nullptr;

// Kept for the process's life: the detach runs after the library's statics have gone.
std::mutex& IconLock() {
  static auto* s_lock = new std::mutex;
  return *s_lock;
}

// The module's own path, however long.
std::wstring ModulePath(HMODULE module) {
  std::wstring path(260, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

}  // namespace

const std::wstring& CoreFolder() {
  static const std::wstring s_none;
  return s_coreFolder ? *s_coreFolder : s_none;
}

std::wstring ApplicationFolder() { return ApplicationFolderOf(CoreFolder()); }

HICON PopupIcon() {
  std::lock_guard<std::mutex> lock(IconLock());
  if (!s_popupIcon && !CoreFolder().empty()) {
    std::wstring path = CoreFolder() + L"res\\Main.ico";
    s_popupIcon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  }
  return s_popupIcon;
}

}  // namespace kwcore

namespace {

// The library's entry point, with the reasons the Windows loader gives.
BOOL DllMain(HMODULE module, DWORD reason, LPVOID) {
  using namespace kwcore;
  if (reason == DLL_PROCESS_ATTACH) {
    // The extension record names the host program, not this library: the program's
    // resources are the ones the core's windows use.
    if (!AfxInitExtensionModule(s_extensionModule, GetModuleHandleW(nullptr))) return FALSE;
    new CDynLinkLibrary(s_extensionModule);
    if (!s_coreFolder) s_coreFolder = new std::wstring(CoreFolderOfModulePath(ModulePath(module)));
    // The popup icon waits for its first use: there may be no Qt application yet.
  } else if (reason == DLL_PROCESS_DETACH) {
    {
      std::lock_guard<std::mutex> lock(IconLock());
      if (s_popupIcon) DestroyIcon(s_popupIcon);
      s_popupIcon = nullptr;
    }
    AfxTermExtensionModule(s_extensionModule);
  }
  return TRUE;
}

__attribute__((constructor)) void AttachCore() {
  if (!DllMain(win32::ModuleContaining(reinterpret_cast<const void*>(&AttachCore)), DLL_PROCESS_ATTACH, nullptr))
    std::fprintf(stderr, "KWBrowserCore: the library's attach failed\n");
}

__attribute__((destructor)) void DetachCore() {
  DllMain(win32::ModuleContaining(reinterpret_cast<const void*>(&DetachCore)), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
