// Libraries loaded at run time by name (LoadLibraryW over dlopen).
#pragma once

#include <string>

#include "platform/win32/types.h"

// A bare name is searched in the program's folder first, as Windows does; a path is taken
// as given (with Windows separators and case rules). Failure: nullptr with
// ERROR_MOD_NOT_FOUND, or ERROR_BAD_EXE_FORMAT for a file that is no loadable library.
HMODULE LoadLibraryW(LPCWSTR fileName);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
// Only the module's own exports: an export of a library the module depends on is not found
// through it (ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
// nullptr names the program; the result is the module that holds the calling code otherwise.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// A module already loaded, by name (nullptr: the program), as GetModuleHandleW finds it; it
// never loads a file. The module's count of references grows by one unless
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT; with GET_MODULE_HANDLE_EX_FLAG_PIN it stays
// loaded until the process ends, whatever FreeLibrary calls follow.
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
// The full path of a module (nullptr: the program), cut to `size` characters with the
// terminator, as Windows does (ERROR_INSUFFICIENT_BUFFER when cut).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800

namespace win32 {
// The folder searched first for bare library names (the program's folder), also the
// folder LOAD_LIBRARY_SEARCH_SYSTEM32 means; the environment variable
// PLATFORM_SYSTEM_DIR names the system folder when set.
std::wstring SystemDirectory();
}  // namespace win32

// The system folder (win32::SystemDirectory()) into `buffer`: its length without the
// terminator on success, the size needed with the terminator when `size` is too small, 0 on
// failure, as Windows does.
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
