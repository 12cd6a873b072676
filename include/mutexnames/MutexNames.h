// The names of the updater's two mutexes for an installation folder: separators and ":"
// become ".", the text is lower-cased and trimmed, then the suffix is appended. The client
// shells build UpdatingMutex's name with the same code, so both sides always agree.
#pragma once

#include <string>

std::wstring BuildMutexNameForDir(const std::wstring& dir, const std::wstring& suffix);
inline std::wstring BuildUpdaterInstanceMutexNameForDir(const std::wstring& dir) {
  return BuildMutexNameForDir(dir, L"~update~");
}
inline std::wstring BuildUpdatingMutexNameForDir(const std::wstring& dir) {
  return BuildMutexNameForDir(dir, L"~ferrowin.exe~");
}
