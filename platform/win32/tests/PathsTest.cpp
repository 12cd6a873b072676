/*
 * Checks the path helpers of the win32 layer against a POSIX file system. The string helpers
 * accept either separator and keep a root. Lookups match each existing component without regard to
 * case, and from the first missing component on the rest of the path stays as given.
 * GetFullPathNameW and GetCurrentDirectoryW return the length without the terminator on success,
 * but the size needed, terminator included, when the buffer is too small. The current-folder test
 * puts back the folder it found, since the whole process shares it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win32.h"
#include "testsupport/TempFolder.h"

namespace {

TEST(Paths, PathRemoveFileSpecDropsTheLastComponentButKeepsARoot) {
  struct {
    const wchar_t* in;
    const wchar_t* out;
    BOOL removed;
    // clang-format off
  } cases[] = {
      {L"C:\\a\\b.txt", L"C:\\a", TRUE}, {L"C:\\a.txt", L"C:\\", TRUE}, {L"C:\\", L"C:\\", FALSE},
      {L"C:\\a\\", L"C:\\a", TRUE},      {L"b.txt", L"", TRUE},         {L"\\b", L"\\", TRUE},
      {L"/opt/x/y.exe", L"/opt/x", TRUE}, {L"/y", L"/", TRUE},          {L"a/b\\c", L"a/b", TRUE},
  };
  // clang-format on
  for (const auto& c : cases) {
    wchar_t buffer[MAX_PATH];
    wcscpy_s(buffer, c.in);
    EXPECT_EQ(PathRemoveFileSpecW(buffer), c.removed) << c.in;
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

TEST(Paths, PathAppendJoinsWithOneSeparatorAndRefusesResultsBeyondMaxPath) {
  struct {
    const wchar_t* path;
    const wchar_t* more;
    const wchar_t* out;
    // clang-format off
  } cases[] = {
      {L"C:\\a", L"b", L"C:\\a\\b"}, {L"C:\\a\\", L"\\b", L"C:\\a\\b"}, {L"/opt/x", L"y\\z", L"/opt/x/y\\z"},
      {L"", L"b", L"b"},             {L"C:\\a", L"", L"C:\\a"},
  };
  // clang-format on
  for (const auto& c : cases) {
    wchar_t buffer[MAX_PATH];
    wcscpy_s(buffer, c.path);
    EXPECT_TRUE(PathAppendW(buffer, c.more)) << c.path;
    EXPECT_STREQ(buffer, c.out) << c.path;
  }
  wchar_t buffer[MAX_PATH];
  // (MAX_PATH - 3) characters, plus 1 separator, plus 2 makes MAX_PATH characters and then the
  // terminator, one more than the buffer holds, so the append is refused and the buffer left
  // unchanged.
  std::wstring longPath(MAX_PATH - 3, L'a');
  wcscpy_s(buffer, longPath.c_str());
  EXPECT_FALSE(PathAppendW(buffer, L"bc"));
  EXPECT_EQ(std::wstring(buffer), longPath);
  EXPECT_STREQ(PathFindFileNameW(L"C:/x/y.exe"), L"y.exe");
  // A trailing separator belongs to the last name rather than ending it.
  EXPECT_STREQ(PathFindFileNameW(L"C:\\x\\"), L"x\\");
  EXPECT_STREQ(PathFindExtensionW(L"C:\\a.b\\c.tar.gz"), L".gz");
  // Only a dot in the last component counts, so the dot in a.b gives c no extension.
  EXPECT_STREQ(PathFindExtensionW(L"C:\\a.b\\c"), L"");
}

TEST(Paths, AComponentNotFoundWithItsCaseIsFoundWithoutCase) {
  testsupport::CTempFolder dir;
  std::filesystem::create_directories(dir.Native("Config/User"));
  dir.Write("Config/User/LastUser.ini", "[config]\nname=bob\n");
  std::wstring wrongCase = dir.Wide("CONFIG\\user\\lastuser.INI");
  EXPECT_EQ(win32::ToNativePath(wrongCase), dir.Native("Config/User/LastUser.ini"));
  EXPECT_TRUE(PathFileExistsW(wrongCase.c_str()));
  EXPECT_EQ(PathIsDirectoryW(dir.Wide("config/USER").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // The name resolves, but to a file, not a folder.
  EXPECT_FALSE(PathIsDirectoryW(wrongCase.c_str()));
  wchar_t name[16];
  // The profile reader goes through the same case-insensitive lookup.
  GetPrivateProfileStringW(L"config", L"name", L"", name, 16, wrongCase.c_str());
  EXPECT_STREQ(name, L"bob");
  // Below a missing component the rest stays as given.
  EXPECT_EQ(win32::ToNativePath(dir.Wide("CONFIG\\New\\File.ini")), dir.Native("Config/New/File.ini"));
  EXPECT_FALSE(PathFileExistsW(dir.Wide("config\\absent.ini").c_str()));
}

TEST(Paths, GetFullPathNameResolvesDotsAgainstTheCurrentFolderAndReportsTheSizeNeeded) {
  testsupport::CTempFolder dir;
  std::wstring saved(MAX_PATH, L'\0');
  saved.resize(GetCurrentDirectoryW(MAX_PATH, saved.data()));
  ASSERT_TRUE(SetCurrentDirectoryW(dir.Wide().c_str()));
  wchar_t full[MAX_PATH];
  LPWSTR part = nullptr;
  DWORD n = GetFullPathNameW(L"a\\.\\b\\..\\c.txt", MAX_PATH, full, &part);
  std::wstring expected = win32::Utf8ToWide(std::filesystem::current_path().string()) + L"/a/c.txt";
  EXPECT_EQ(std::wstring(full), expected);
  EXPECT_EQ(n, expected.size());
  EXPECT_STREQ(part, L"c.txt");
  wchar_t tiny[4];
  EXPECT_EQ(GetFullPathNameW(L"c.txt", 4, tiny, nullptr), expected.size() - 1);  // "/a" less, terminator more
  EXPECT_EQ(GetCurrentDirectoryW(2, tiny), GetCurrentDirectoryW(0, nullptr));
  // full is the folder plus "/a/c.txt", 8 characters, so the result is the folder's length plus 1
  // for the terminator.
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), wcslen(full) - 8 + 1);
  EXPECT_FALSE(SetCurrentDirectoryW(dir.Wide("missing").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(SetCurrentDirectoryW(saved.c_str()));
  wchar_t temp[MAX_PATH];
  DWORD t = GetTempPathW(MAX_PATH, temp);
  ASSERT_GT(t, 0u);
  EXPECT_EQ(temp[t - 1], L'/');
}

}  // namespace
