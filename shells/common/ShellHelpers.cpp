/*
 * Thin helpers over Win32 and the platform layer: the program path is read into a buffer that
 * doubles until the whole path fits, folder walks recurse one directory at a time into a single
 * shared set, and UTF-8 text is cut at its first zero byte before it is converted.
 */
#include "ShellHelpers.h"

#include <vector>

#include "platform/win32.h"

std::wstring GetModuleDir() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // When the call has to cut the path it returns the buffer's full size, so only a shorter
    // length proves that the path and its terminator fit, e.g. 259 in a buffer of 260.
    if (length < path.size()) break;
    path.resize(path.size() * 2);  // cut: grow until the whole path fits
  }
  if (!PathRemoveFileSpecW(path.data())) return std::wstring();
  return path.data();
}

std::wstring CombinePath(const std::wstring& dir, const std::wstring& name) { return win32::CombinePaths(dir, name); }

int GetOsVersionNumber() { return static_cast<int>(win32::kWindowsVersion.major * 10 + win32::kWindowsVersion.minor); }

bool CollectFilesRecursive(const std::wstring& dir, std::set<std::wstring>& files) {
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((dir + L"\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    std::wstring name = entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // "." and ".." begin with a dot too; a folder link is never followed.
      if (name.empty() || name[0] == L'.' || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      // The subfolder's own answer is ignored: a subfolder that cannot be listed is skipped, and
      // only `dir` itself decides the result.
      CollectFilesRecursive(dir + L"\\" + name, files);
    } else {
      files.insert(dir + L"\\" + name);
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return true;
}

std::wstring Utf8ToWString(std::string text) {
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return win32::Utf8ToWide(text);
}
