// The names of the older core's cache backups below KWWeb, "Cache_<yyyymmddHHMM>_bak": the
// clean-up deletes every folder named so, and no other.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kwloader {

// "Cache_" in this case, exactly twelve digits 0-9, then "_bak" ending the name.
inline bool IsCacheBackupName(std::wstring_view name) {
  constexpr std::wstring_view kStart = L"Cache_";
  constexpr std::wstring_view kEnd = L"_bak";
  constexpr size_t kDigits = 12;
  if (name.size() != kStart.size() + kDigits + kEnd.size()) return false;
  if (name.substr(0, kStart.size()) != kStart || name.substr(kStart.size() + kDigits) != kEnd) return false;
  const std::wstring_view stamp = name.substr(kStart.size(), kDigits);
  return std::all_of(stamp.begin(), stamp.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace kwloader
