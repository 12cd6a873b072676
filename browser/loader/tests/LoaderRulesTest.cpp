// The loader's rules that need no installation: which Windows version is XP, which executable
// paths are the engine's sub-process, and which folder names are cache backups.
#include <gtest/gtest.h>

#include "browser/loader/CacheBackupName.h"
#include "browser/loader/OsVersion.h"
#include "browser/loader/SubProcessPath.h"

namespace {

using kwloader::SubProcessCore;

TEST(LoaderRules, OnlyWindows51IsXp) {
  const struct {
    DWORD major, minor;
    bool xp;
  } cases[] = {{5, 1, true}, {5, 0, false}, {5, 2, false}, {6, 1, false}, {10, 0, false}, {1, 5, false}};
  for (const auto& c : cases) EXPECT_EQ(kwloader::IsXpVersion(c.major, c.minor), c.xp) << c.major << "." << c.minor;
}

TEST(LoaderRules, TheSubProcessIsAnyCaseOfKWWebExeAndItsCoreFollowsTheFolderName) {
  const struct {
    const wchar_t* path;
    SubProcessCore core;
  } cases[] = {
      {L"C:\\Client\\NewCefEngine\\kwweb.EXE", SubProcessCore::kNew},
      {L"/opt/client/newcefengine/KWWeb.exe", SubProcessCore::kNew},
      {L"D:\\App\\KWWeb.exe", SubProcessCore::kOld},
      {L"D:\\App\\MyKWWeb.exe", SubProcessCore::kNone},
      {L"D:\\App\\KWWeb.exe.bak", SubProcessCore::kNone},
      {L"\\kwweb.exe", SubProcessCore::kOld},  // exactly the ending: the root's
      {L"kwweb.exe", SubProcessCore::kNone},   // shorter than the ending
      {L"", SubProcessCore::kNone},
      // Exactly "newcefengine\kwweb.exe" is too short for the new core's test (23 characters).
      {L"newcefengine\\kwweb.exe", SubProcessCore::kOld},
      {L"\\newcefengine\\kwweb.exe", SubProcessCore::kNew},
      // The folder's name only has to end so.
      {L"D:\\MyNewCefEngine\\KWWeb.exe", SubProcessCore::kNew},
  };
  for (const auto& c : cases) EXPECT_EQ(kwloader::SubProcessKind(c.path), c.core) << c.path;
}

TEST(LoaderRules, ACacheBackupIsCacheTwelveDigitsAndBakExactly) {
  const struct {
    const wchar_t* name;
    bool backup;
  } cases[] = {
      {L"Cache_202401311542_bak", true},
      {L"Cache_000000000000_bak", true},
      {L"Cache_20240131154_bak", false},    // 11 digits
      {L"Cache_2024013115421_bak", false},  // 13 digits
      {L"Cache_2024013115a2_bak", false},
      {L"Cache_-20240131154_bak", false},
      {L"Cache_2024\uFF101311542_bak", false},  // a digit, but not 0-9
      {L"Cache_202401311542", false},
      {L"Cache_202401311542_", false},
      {L"Cache_202401311542_bak2", false},
      {L"Cache_202401311542_BAK", false},
      {L"cache_202401311542_bak", false},
      {L"xCache_202401311542_bak", false},
      {L"Cache__bak", false},
      {L"Cache", false},
      {L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kwloader::IsCacheBackupName(c.name), c.backup) << testing::PrintToString(c.name);
}

}  // namespace
