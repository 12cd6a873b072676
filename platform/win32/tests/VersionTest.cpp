/*
 * Tests reading version resources. The test program itself must carry a version resource whose
 * fixed record gives product version 7.8.9.10. A plain text file and /bin/sh have no version
 * information, each failing with its own error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/win32.h"

namespace {

TEST(Version, TheRootBlockOfAProgramWithAVersionResourceIsItsFixedRecord) {
  wchar_t self[4096];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, 4096), 0u);
  DWORD handle = 99;
  DWORD size = GetFileVersionInfoSizeW(self, &handle);
  ASSERT_GT(size, 0u);
  // The handle argument comes back as zero, overwriting the 99 placed there.
  EXPECT_EQ(handle, 0u);
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(self, 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // A lone backslash names the root block, which yields exactly one VS_FIXEDFILEINFO.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), 7);
  EXPECT_EQ(LOWORD(fixed->dwProductVersionMS), 8);
  EXPECT_EQ(HIWORD(fixed->dwProductVersionLS), 9);
  EXPECT_EQ(LOWORD(fixed->dwProductVersionLS), 10);
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo", reinterpret_cast<LPVOID*>(&fixed), &length));
}

TEST(Version, AFileWithoutAVersionResourceHasNoVersionInformation) {
  const std::string text = ::testing::TempDir() + "not-a-program.txt";
  std::ofstream(text) << "plain text";
  EXPECT_EQ(GetFileVersionInfoSizeW(win32::Utf8ToWide(text).c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(GetFileVersionInfoSizeW(L"/no/such/program.exe", nullptr), 0u);
  EXPECT_EQ(GetFileVersionInfoSizeW(L"/bin/sh", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

}  // namespace
