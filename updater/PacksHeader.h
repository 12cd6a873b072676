// A package list of the package server as read into memory: the root's ids and the packages
// in document order. The first package is the full package; every other one is a patch
// package named after the base package id of the installation it produces, so an
// installation needs the packages that follow the one named after its own base.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackInfo {
  std::wstring name;                // the element's tag; the archive is name + ".zip"
  int32_t size = 0;                 // archive size in bytes
  std::wstring md5;                 // hex MD5 of the archive, either case
  int32_t force = 0;                // 0 when the force attributes were not read
  std::wstring forceRenameDataKey;  // FORCE_RENAMEDATAKEY, empty when not read
};

struct PacksHeader {
  std::wstring buildOption;      // build_option: must match LIVEUPDATE_VERSION
  std::wstring versionId;        // VERSION_ID
  std::wstring liveUpdateId;     // LIVEUPDATE_ID: online package id
  std::wstring liveUpdateSubId;  // LIVEUPDATE_SUB_ID
  std::wstring percentControl;   // LIVEUPDATE_PERCENTCONTROL: share allowed to update
  std::vector<PackInfo> packs;
};

// The address of the target's package list: the granted download path when there is one,
// else CONFIG_SYSTEM_DOWN_URL, then the target and the list's name (the forced list on the
// stable line).
std::wstring BuildPacksXmlUrl(const std::wstring& target, bool stable, const std::wstring& systemDownUrl,
                              const std::wstring& grantedDownloadPath);

// A package name that may become a file name in the update folder and a path of a URL:
// letters, digits, ".", "_" and "-" only, and no "..".
bool IsPlainPackageName(const std::wstring& name);
