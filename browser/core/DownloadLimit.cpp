/*
 * Reads the limit in MiB from the program's ini file and returns it in bytes. A missing value
 * gives the default; any other unusable value gives the default and is logged.
 */
#include "DownloadLimit.h"

#include <cwctype>

#include "LogToChannel.h"
#include "platform/win32/ini.h"

namespace kwcore {

namespace {

constexpr long long kMiB = 1LL << 20;

}  // namespace

long long DownloadLimitBytes(const std::wstring& applicationFolder) {
  const std::wstring ini = applicationFolder + L"config\\NewCefLocalConfig.ini";
  // The profile call cuts a longer value to the 31 characters this buffer holds.
  wchar_t text[32] = {};
  GetPrivateProfileStringW(L"CefSettings", L"MaxDownloadMB", L"", text, 32, ini.c_str());
  const std::wstring value = text;
  if (value.empty()) return kDefaultDownloadLimitMiB * kMiB;
  long long mib = 0;
  // With at most 8 digits the sum cannot overflow before the range check.
  bool number = value.size() <= 8;
  for (wchar_t c : value) {
    if (!std::iswdigit(c)) number = false;
    // Stops summing at the first non-digit, and "number" stays false from then on.
    if (number) mib = mib * 10 + (c - L'0');
  }
  if (!number || mib < 1 || mib > kLargestDownloadLimitMiB) {
    LogToChannel(kCoreChannel, L"MaxDownloadMB=%s in %s is no number of MiB from 1 to %lld: %lld holds", value.c_str(),
                 ini.c_str(), kLargestDownloadLimitMiB, kDefaultDownloadLimitMiB);
    return kDefaultDownloadLimitMiB * kMiB;
  }
  return mib * kMiB;
}

}  // namespace kwcore
