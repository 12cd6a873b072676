#include "mutexnames/MutexNames.h"

#include <cwctype>

std::wstring BuildMutexNameForDir(const std::wstring& dir, const std::wstring& suffix) {
  std::wstring name = dir;
  for (wchar_t& c : name)
    if (c == L'\\' || c == L'/' || c == L':') c = L'.';
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  size_t last = name.size();
  while (last > 0 && std::iswspace(name[last - 1])) --last;
  size_t first = 0;
  while (first < last && std::iswspace(name[first])) ++first;
  return name.substr(first, last - first) + suffix;
}
