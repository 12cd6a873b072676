#include "passkey/ModuleLoader.h"

#include "platform/win32/errors.h"
#include "platform/win32/module.h"

namespace quokka::webauthn::detail {

HMODULE SystemModuleLoader::Load(const std::wstring& path) {
  // An empty path means the system folder was not found; its error is already set.
  if (path.empty()) {
    m_lastError = GetLastError();
    return nullptr;
  }
  HMODULE module = LoadLibraryW(path.c_str());
  m_lastError = module ? 0 : GetLastError();
  return module;
}

FARPROC SystemModuleLoader::GetProc(HMODULE module, const char* name) {
  FARPROC proc = GetProcAddress(module, name);
  m_lastError = proc ? 0 : GetLastError();
  return proc;
}

void SystemModuleLoader::Free(HMODULE module) {
  if (module && !FreeLibrary(module)) m_lastError = GetLastError();
}

}  // namespace quokka::webauthn::detail
