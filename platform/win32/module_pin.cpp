// GetModuleHandleExW: a loaded module by name, with or without a reference of the caller's,
// or pinned for the life of the process.
#include <dlfcn.h>

#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/module.h"
#include "platform/win32/paths.h"

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  if (module) *module = nullptr;
  const DWORD known = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!module || (flags & ~known) ||
      ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // RTLD_NOLOAD: only a module that is loaded already, never a file of that name.
  int mode = RTLD_NOW | RTLD_NOLOAD | ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) ? RTLD_NODELETE : 0);
  void* handle =
      moduleName ? dlopen(win32::ToNativePath(std::wstring_view(moduleName)).c_str(), mode) : dlopen(nullptr, mode);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) dlclose(handle);
  *module = static_cast<HMODULE>(handle);
  return TRUE;
}
