// The core-choice members of CKWBrowserLoader: exported, so each only forwards to the
// loader's settings code and lets no exception reach the host.
#include "KWBrowserLoader.h"
#include "browser/loader/CommonConfig.h"
#include "browser/loader/CoreChoice.h"
#include "browser/loader/Guarded.h"

using kwloader::Guarded;

bool CKWBrowserLoader::ShowUseNewCoreBySwitchRatio(int limit) {
  return Guarded(L"ShowUseNewCoreBySwitchRatio", false, [&] { return kwloader::ShowUseNewCoreBySwitchRatio(limit); });
}

int CKWBrowserLoader::GetRemoteRatioValue() {
  return Guarded(L"GetRemoteRatioValue", 100, [] { return kwloader::GetRemoteRatioValue(); });
}

std::wstring CKWBrowserLoader::QueryLastUserRightDirPath() {
  return Guarded(L"QueryLastUserRightDirPath", std::wstring(), [] { return kwloader::QueryLastUserRightDirPath(); });
}

bool CKWBrowserLoader::ParseCommonConfigEx(const char* text, int length, const std::string& key, int& value) {
  return Guarded(L"ParseCommonConfigEx", false,
                 [&] { return kwloader::ParseCommonConfigEx(text, length, key, value); });
}
