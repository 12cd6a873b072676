// Windows paths on POSIX: "\" and "/" both separate, and a component not found with its
// exact case is looked up case-insensitively in its folder, as Windows does.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32 {

// The native (UTF-8, "/"-separated) path for a Windows-style path. Existing components
// are matched case-insensitively when the exact name is absent; the rest is kept as given.
std::string ToNativePath(std::wstring_view path);
std::string ToNativePath(std::string_view path);
// The inverse for display and for values handed back to callers: native separators stay "/".
std::wstring FromNativePath(std::string_view path);
// PathCombineW's join without its MAX_PATH limit (a cut path would name another file): an
// absolute `file`, or any `file` with an empty `dir`, stands alone; otherwise one separator
// (the one `dir` uses) goes between.
std::wstring CombinePaths(std::wstring_view dir, std::wstring_view file);

}  // namespace win32

// Shell path calls over Windows-form text ("\" or "/" separate; results keep the caller's
// separators). Names that exist are found without regard to case.
// Drops the last component and its separator; a root ("C:\", "\", "/") is kept. TRUE when
// something was removed.
BOOL PathRemoveFileSpecW(LPWSTR path);
// Appends `more` with one separator between (the one `path` already uses); FALSE when the
// result would not fit in MAX_PATH characters.
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file);
BOOL PathFileExistsW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY for a folder, else FALSE.
BOOL PathIsDirectoryW(LPCWSTR path);
LPWSTR PathFindFileNameW(LPCWSTR path);
// The extension with its dot, or the terminator's address when there is none.
LPWSTR PathFindExtensionW(LPCWSTR path);
BOOL PathIsRelativeW(LPCWSTR path);
LPWSTR PathAddBackslashW(LPWSTR path);
LPWSTR PathRemoveBackslashW(LPWSTR path);

// Buffer rules of these calls, as on Windows: the length without the terminator on
// success; when the buffer is too small, the size needed with the terminator.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR path);
// The temp folder ($TMPDIR, else /tmp) with a trailing separator.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// The absolute form of a path: relative paths start at the current folder, "." and ".."
// components are resolved; `filePart` (optional) points at the last component.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart);
// A file name in `folder` that did not exist: prefix + a hexadecimal number + ".tmp"; the
// file is created empty when `unique` is 0. Returns the number used, 0 on failure.
UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);

#ifndef FILE_ATTRIBUTE_DIRECTORY
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#endif
