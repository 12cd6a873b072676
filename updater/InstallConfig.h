// Reading the installation's description: config\liveupdatecfg.ini, the last user and the
// installation's owner id. COpFile holds what was read (COpFile.h).
#pragma once

#include <string>

// Every INI value is read into a buffer of this many characters (1023 kept).
constexpr unsigned kIniValueChars = 1024;

// The values of the upgrade permission request.
struct UpgradeRequestParams {
  std::wstring userId;          // the last user
  std::wstring deviceId;        // the owner id, braces removed
  std::wstring appVersionName;  // LIVEUPDATE_PRODUCT_VERSION
  std::wstring appKey;          // CONFIG_SYSTEM_CLIENT_TYPE
  std::wstring line;            // "gray" for a gray-scale user, else "release"
};

// A key of section "LIVEUPDATE_CFG" of an INI file; empty when missing.
std::wstring ReadLiveUpdateCfgValue(const std::wstring& iniPath, const std::wstring& key);
// An INI value read into the usual 1024-character buffer; empty when missing.
std::wstring ReadIniValue(const std::wstring& iniPath, const std::wstring& section, const std::wstring& key);
// The user who last logged on in a client (folder\config\user\lastuser.ini).
std::wstring GetLastUser(const std::wstring& folder);
// The installation's owner id (folder\USEROWNERID.ini) without its braces.
std::wstring GetInstallid(const std::wstring& folder);
// A decimal text read as a signed 64-bit number; text that is not a number reads as 0.
long long TextToInt64(const std::wstring& text);
