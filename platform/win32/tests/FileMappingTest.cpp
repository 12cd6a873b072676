// Mappings of open files as on Windows: a view shows the file's bytes, writes through it
// reach the file, and the mapping keeps the file after its handles are closed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/win32.h"
#include "testsupport/TempFolder.h"

namespace {

HANDLE OpenFile(const testsupport::CTempFolder& dir, const char* name, DWORD access) {
  return CreateFileW(dir.Wide(name).c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

TEST(FileMapping, AViewShowsTheFileAndWritesThroughItReachTheFileAfterItsHandlesAreClosed) {
  testsupport::CTempFolder dir;
  dir.Write("index", "header:0123456789");
  HANDLE file = OpenFile(dir, "index", GENERIC_READ | GENERIC_WRITE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD size = GetFileSize(file, nullptr);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, size, nullptr);
  ASSERT_NE(mapping, nullptr);
  CloseHandle(file);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  CloseHandle(mapping);
  EXPECT_EQ(std::string(view, size), "header:0123456789");
  std::memcpy(view + 7, "ABCD", 4);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_EQ(dir.Read("index"), "header:ABCD456789");
}

TEST(FileMapping, WhatAMappingOfAFileRefuses) {
  testsupport::CTempFolder dir;
  dir.Write("empty", "");
  dir.Write("short", "1234");
  HANDLE empty = OpenFile(dir, "empty", GENERIC_READ | GENERIC_WRITE);
  HANDLE readOnly = OpenFile(dir, "short", GENERIC_READ);

  // An empty file cannot be mapped at its own size.
  EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  // A writable mapping needs a handle with write access.
  EXPECT_EQ(CreateFileMappingW(readOnly, nullptr, PAGE_READWRITE, 0, 4, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A read-only mapping gives no writable view.
  HANDLE mapping = CreateFileMappingW(readOnly, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::memcmp(view, "1234", 4), 0);
  UnmapViewOfFile(view);
  CloseHandle(mapping);

  // A writable mapping larger than the file makes the file that long.
  HANDLE grown = CreateFileMappingW(empty, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::filesystem::file_size(dir.Native("empty")), 4096u);
  CloseHandle(grown);
  CloseHandle(empty);
  CloseHandle(readOnly);
}

}  // namespace
