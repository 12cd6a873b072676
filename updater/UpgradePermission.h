// The update service's answer to the upgrade permission request, and the version and query
// helpers the request needs.
#pragma once

#include <cstdint>
#include <string>

// Filled only from a reply that was accepted as a whole. Texts are UTF-8.
struct UpgradePermission {
  bool canUpgrade = false;
  std::string versionName;   // the service's version name, or the installed one when newer
  std::string downloadPath;  // package server address for this target; may be empty
  std::string targetPath;    // appKey/versionName/line
  bool forced = false;
  int32_t checkIntervalMinutes = 0;  // CacheExpire
};

// The three numbers of a version text "major.minor.patch" (each piece read by its leading
// digits, 0 when it has none); false when the text does not have exactly three pieces.
bool ParseVersionNumbers(const std::string& version, long long numbers[3]);

// True when both texts are three-number versions and local is greater, compared number by
// number (major, then minor, then patch).
bool IsLocalVersionNewer(const std::string& local, const std::string& server);

// A query value percent-encoded over its UTF-8 bytes; only A-Z a-z 0-9 - _ . ~ stay as they are.
std::wstring EncodeQueryValue(const std::wstring& value);
