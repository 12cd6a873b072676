/*
 * Maps Win32 module loading onto dlopen, dlsym and the dynamic linker's link maps, with the dlopen
 * handle serving as the HMODULE. A bare name is looked up in the program's folder and then the
 * working directory, or only in the system folder under LOAD_LIBRARY_SEARCH_SYSTEM32; a path goes
 * through ToNativePath for separators and case. Open marks a file that exists but will not load
 * with a handle of -1, which Finish turns into nullptr while keeping ERROR_BAD_EXE_FORMAT, and a
 * plain nullptr means not found. GetModuleHandleW and ModuleContaining look modules up with
 * RTLD_NOLOAD and drop the extra reference at once.
 */
#include "platform/win32/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

namespace {

std::string ProgramPath() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the length n sizes the string; an unreadable link gives an
  // empty path.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

// "/opt/app/bin/prog" gives "/opt/app/bin"; a name without a slash gives an empty string.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool HasSeparator(std::wstring_view name) { return name.find_first_of(L"\\/") != std::wstring_view::npos; }

HMODULE Open(const std::string& path) {
  // The existence check separates a missing file (nullptr) from one dlopen rejects (the -1
  // marker).
  if (access(path.c_str(), F_OK) != 0) return nullptr;
  // RTLD_LOCAL keeps the library's symbols out of the global scope used by later lookups.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return reinterpret_cast<HMODULE>(static_cast<intptr_t>(-1));
  }
  return static_cast<HMODULE>(handle);
}

HMODULE LoadFrom(const std::string& folder, const std::wstring& name) {
  return Open(win32::ToNativePath(folder + "/" + win32::WideToUtf8(name)));
}

HMODULE Finish(HMODULE result) {
  if (result == reinterpret_cast<HMODULE>(static_cast<intptr_t>(-1))) return nullptr;  // error already set
  if (!result) SetLastError(ERROR_MOD_NOT_FOUND);
  return result;
}

}  // namespace

namespace win32 {
std::wstring SystemDirectory() {
  // A non-empty PLATFORM_SYSTEM_DIR wins; otherwise the program's own folder.
  if (const char* dir = std::getenv("PLATFORM_SYSTEM_DIR"); dir && *dir) return Utf8ToWide(dir);
  return Utf8ToWide(FolderOf(ProgramPath()));
}
}  // namespace win32

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::wstring name(fileName);
  // A name with a separator skips every search folder.
  if (HasSeparator(name)) return Finish(Open(win32::ToNativePath(name)));
  // With this flag only the system folder is tried, with no fallback.
  if (flags & LOAD_LIBRARY_SEARCH_SYSTEM32) return Finish(LoadFrom(win32::WideToUtf8(win32::SystemDirectory()), name));
  // The working directory is tried only on nullptr; the -1 marker of a file that failed to load is
  // non-null and ends the search there.
  HMODULE result = LoadFrom(FolderOf(ProgramPath()), name);
  if (!result) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd))) result = LoadFrom(cwd, name);
  }
  return Finish(result);
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (!module || !procName) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(static_cast<void*>(module), procName);
  // dlsym also searches the libraries the module depends on; Windows answers only with the
  // module's own exports. A module without an entry of the name must not hand out a
  // dependency's entry of that name.
  Dl_info info{};
  link_map* owner = nullptr;
  link_map* self = nullptr;
  // The symbol is dropped only when both link maps are known and differ; if either lookup fails,
  // the dlsym result stands.
  if (symbol && dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) && owner &&
      dlinfo(static_cast<void*>(module), RTLD_DI_LINKMAP, &self) == 0 && self && owner != self)
    symbol = nullptr;
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  // Each call drops one dlopen reference; the library is unloaded only when its count reaches
  // zero.
  if (!module || dlclose(static_cast<void*>(module)) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  // The program's handle is returned with the reference that dlopen(nullptr) adds left in place.
  if (!moduleName) return static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD));
  std::string native = win32::ToNativePath(std::wstring_view(moduleName));
  void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // NOLOAD added a reference; Windows does not
  return static_cast<HMODULE>(handle);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::string path;
  if (!module) {
    path = ProgramPath();
  } else {
    link_map* map = nullptr;
    if (dlinfo(static_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    // The program's own link map has an empty l_name, so its path comes from /proc/self/exe
    // instead.
    path = (map->l_name && *map->l_name) ? map->l_name : ProgramPath();
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::wstring wide = win32::Utf8ToWide(path);
  // Checked after the path is resolved, so a null buffer with a valid module fails with
  // ERROR_INSUFFICIENT_BUFFER.
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A 20-character path with size 10 copies 9 characters plus the terminator and returns 10.
  if (wide.size() >= size) {
    // Windows cuts the path to size-1 characters plus the terminator and reports the cut.
    wmemcpy(fileName, wide.data(), size - 1);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  wmemcpy(fileName, wide.data(), wide.size());
  fileName[wide.size()] = L'\0';
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(wide.size());
}

namespace win32 {
HMODULE ModuleContaining(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  // dladdr1 finds the link map of whichever object contains the address; its name is then reopened
  // to get the handle.
  if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
  // The program's own entry has an empty name; it is the handle of a null name.
  if (!map->l_name || !*map->l_name) return GetModuleHandleW(nullptr);
  void* handle = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);  // NOLOAD added a reference; the module stays loaded
  return static_cast<HMODULE>(handle);
}
}  // namespace win32

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  std::wstring dir = win32::SystemDirectory();
  if (dir.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  // With a null or short buffer the size needed is returned: "/opt/app" (8 characters) with size 8
  // returns 9.
  if (!buffer || dir.size() >= size) return static_cast<UINT>(dir.size() + 1);
  wmemcpy(buffer, dir.data(), dir.size());
  buffer[dir.size()] = L'\0';
  return static_cast<UINT>(dir.size());
}
