/*
 * Builds the loader's paths as growable strings: the process queries retry with larger buffers
 * until the Win32 call reports no cut, and the text steps work on copies.
 */
#include "browser/loader/LoaderPaths.h"

#include <vector>

#include "platform/win32.h"

namespace kwloader {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsAbsolute(const std::wstring& path) {
  return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && path[1] == L':');
}

}  // namespace

std::wstring ModuleFileName() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // A result equal to the buffer size means the name was cut, so the buffer doubles, from 260 to
    // 520, and the call is made again.
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);  // not cut
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring CurrentDirectory() {
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  while (needed != 0) {
    std::vector<wchar_t> buffer(needed);
    DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0) break;
    // With a buffer that fits, the length comes back without the terminator, so it is below
    // `needed`.
    if (length < needed) return std::wstring(buffer.data(), length);
    needed = length;  // the folder changed meanwhile and grew
  }
  return std::wstring();
}

std::wstring FolderOf(const std::wstring& path) {
  std::vector<wchar_t> buffer(path.begin(), path.end());
  buffer.push_back(L'\0');
  // When nothing is cut, as for "C:\", the folder is empty; "C:\App\a.exe" gives "C:\App".
  if (!PathRemoveFileSpecW(buffer.data())) return std::wstring();
  return std::wstring(buffer.data());
}

bool RemoveNewCefEngineEnding(std::wstring& path) {
  static const std::wstring kEnding = L"NewCefEngine";
  // The 13 characters of "\NewCefEngine" on their own are kept; "D:\App\NewCefEngine" becomes
  // "D:\App".
  if (path.size() <= kEnding.size() + 1) return false;
  if (path.compare(path.size() - kEnding.size(), kEnding.size(), kEnding) != 0) return false;
  if (!IsSeparator(path[path.size() - kEnding.size() - 1])) return false;
  path.erase(path.size() - kEnding.size() - 1);
  return true;
}

std::wstring CombinePath(const std::wstring& dir, const std::wstring& file) {
  std::wstring joined = file;
  if (!IsAbsolute(file) && !dir.empty()) {
    joined = dir;
    if (!IsSeparator(joined.back()) && !file.empty()) joined += L'\\';
    joined += file;
  }
  // A relative join is returned unresolved. An absolute one is normalised, so "C:\App" with
  // "..\a.ini" gives "C:\a.ini", or is kept as joined when GetFullPathNameW fails.
  if (!IsAbsolute(joined)) return joined;
  DWORD needed = GetFullPathNameW(joined.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return joined;
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetFullPathNameW(joined.c_str(), needed, buffer.data(), nullptr);
  return length > 0 && length < needed ? std::wstring(buffer.data(), length) : joined;
}

}  // namespace kwloader
