/*
 * Finds the running program's path with GetModuleFileNameW, growing the buffer until the path
 * fits. The folder is that path cut at its last slash or backslash, and LogsFolder adds "/Logs"
 * and creates it when needed. Every function returns an empty string when a step fails.
 */
#include "outside/recorder/ProgramFolder.h"

#include <vector>

#include "platform/win32.h"

namespace outside {

std::wstring ProgramPath() {
  // The path may be longer than MAX_PATH: grow the buffer until it is not cut.
  std::vector<wchar_t> buffer(MAX_PATH);
  // A length equal to the buffer size may mean a cut path, so the size doubles (260, 520, 1040, …)
  // until the length is smaller.
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring ModuleFolder(const wchar_t* moduleName) {
  // A null name yields an empty result; the program's own module is not substituted.
  HMODULE module = moduleName ? GetModuleHandleW(moduleName) : nullptr;
  if (!module) return std::wstring();
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      size_t separator = path.find_last_of(L"\\/");
      return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring ProgramFolder() {
  std::wstring path = ProgramPath();
  size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring LogsFolder() {
  std::wstring folder = ProgramFolder();
  if (folder.empty()) return folder;
  folder += L"/Logs";
  // A folder that already exists counts as success.
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
  return folder;
}

}  // namespace outside
