// The shell's path calls over Windows paths: a separator added or dropped at the end (never a
// root's), two parts joined (an absolute second part standing alone), relative paths told
// apart, and temporary names made unique in their folder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "test_support.h"

namespace {

TEST(ShellPaths, BackslashesAreAddedAndDroppedAtTheEndButARootKeepsItsOwn) {
  // A path, then as PathAddBackslashW and PathRemoveBackslashW leave it.
  const wchar_t* const cases[][3] = {
      {L"C:\\Apps", L"C:\\Apps\\", L"C:\\Apps"},
      {L"C:\\Apps\\", L"C:\\Apps\\", L"C:\\Apps"},
      {L"C:\\", L"C:\\", L"C:\\"},
      {L"/opt/client", L"/opt/client/", L"/opt/client"},  // the path's own separator
      {L"\\", L"\\", L"\\"},
  };
  for (const auto& c : cases) {
    wchar_t path[MAX_PATH];
    wcscpy_s(path, c[0]);
    wchar_t* end = PathAddBackslashW(path);
    EXPECT_STREQ(path, c[1]) << c[0];
    EXPECT_EQ(end, path + wcslen(path)) << "the terminator";
    wcscpy_s(path, c[0]);
    PathRemoveBackslashW(path);
    EXPECT_STREQ(path, c[2]) << c[0];
  }
  std::wstring full(MAX_PATH - 1, L'a');
  wchar_t longest[MAX_PATH];
  wcscpy_s(longest, full.c_str());
  EXPECT_EQ(PathAddBackslashW(longest), nullptr) << "no room for the separator";
}

TEST(ShellPaths, CombinedPartsAndRelativePaths) {
  wchar_t out[MAX_PATH];
  EXPECT_STREQ(PathCombineW(out, L"C:\\Apps", L"config\\a.ini"), L"C:\\Apps\\config\\a.ini");
  EXPECT_STREQ(PathCombineW(out, L"C:\\Apps\\", L"a.ini"), L"C:\\Apps\\a.ini");
  EXPECT_STREQ(PathCombineW(out, L"C:\\Apps", L"D:\\Other\\b.ini"), L"D:\\Other\\b.ini");
  EXPECT_STREQ(PathCombineW(out, nullptr, L"b.ini"), L"b.ini");
  EXPECT_STREQ(PathCombineW(out, L"C:\\Apps", nullptr), L"C:\\Apps");
  EXPECT_EQ(PathCombineW(out, std::wstring(MAX_PATH, L'x').c_str(), L"y"), nullptr);
  EXPECT_STREQ(out, L"") << "too long: an empty result";
  EXPECT_EQ(PathCombineW(nullptr, L"a", L"b"), nullptr);

  EXPECT_TRUE(PathIsRelativeW(L"config\\a.ini"));
  EXPECT_TRUE(PathIsRelativeW(L"..\\a.ini"));
  EXPECT_FALSE(PathIsRelativeW(L"C:\\a.ini"));
  EXPECT_FALSE(PathIsRelativeW(L"\\a.ini"));
  EXPECT_FALSE(PathIsRelativeW(L"/opt/a.ini"));
}

TEST(ShellPaths, TemporaryNamesTakeThreeLettersOfThePrefixAndAreNewEachTime) {
  testsupport::CTempFolder dir;
  wchar_t name[MAX_PATH];
  // With a number given, the name is made and nothing is created.
  EXPECT_EQ(GetTempFileNameW(dir.Wide().c_str(), L"updater", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::wstring(name), dir.Wide() + L"\\upd1A2B.TMP");
  EXPECT_FALSE(dir.Exists("upd1A2B.TMP"));
  // Without one, an unused name is found and the empty file made.
  std::set<std::wstring> names;
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(GetTempFileNameW(dir.Wide().c_str(), L"rc", 0, name), 0u);
    names.insert(name);
    EXPECT_EQ(GetFileAttributesW(name), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(GetTempFileNameW(nullptr, L"rc", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
