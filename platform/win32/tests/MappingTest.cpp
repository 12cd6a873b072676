// Named memory mappings as on Windows: another process sees what one writes, a view keeps
// the mapping alive after its handle closes, and a mapping made anew starts zero-filled.
#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"

namespace {

using namespace testing_support;

TEST(Mapping, AnotherProcessWritesWhatThisOneReads) {
  testsupport::CTempFolder tmp;
  std::wstring name = UniqueName(L"block");
  // INVALID_HANDLE_VALUE requests a mapping backed by memory instead of a file, here 520 bytes
  // under a name unique to the test.
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 520, name.c_str());
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // The helper opens the mapping by name, writes "step 3" into it, then writes WRITTEN to the
  // ready file, which the next line waits for.
  PROCESS_INFORMATION writer =
      StartHelper(L"mapping-write " + Quoted(win32::WideToUtf8(name)) + L" \"step 3\" " + Quoted(tmp.Native("ready")));
  ASSERT_EQ(WaitForFile(tmp.Native("ready")), "WRITTEN");
  EXPECT_STREQ(view, "step 3");

  // Creating the name again, even with another size, opens the existing mapping and reports
  // ERROR_ALREADY_EXISTS; that handle must still be closed.
  HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
  EndAndClose(writer);

  // The view alone keeps the mapping alive.
  CloseHandle(mapping);
  HANDLE opened = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
  EXPECT_NE(opened, nullptr);
  CloseHandle(opened);
  // Flushing a range inside a live view succeeds.
  EXPECT_TRUE(FlushViewOfFile(view + 10, 4));
  EXPECT_TRUE(UnmapViewOfFile(view));
  // A second unmap of the same address fails because the view is gone.
  EXPECT_FALSE(UnmapViewOfFile(view));

  // With no view and no handle left, the name no longer exists.
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE fresh = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 520, name.c_str());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  auto* clean = static_cast<const char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 520));
  ASSERT_NE(clean, nullptr);
  // A mapping created anew under the old name starts with all 520 bytes zero.
  EXPECT_EQ(std::count(clean, clean + 520, 0), 520);
  UnmapViewOfFile(clean);
  CloseHandle(fresh);
}

TEST(Mapping, InvalidRequestsAreRefused) {
  // A memory-backed mapping with size 0 is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, UniqueName(L"empty").c_str()),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A high size of 1 and a low size of 0 make 2^32 bytes, read-only and unnamed.
  HANDLE readOnly = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 1, 0, nullptr);
  ASSERT_NE(readOnly, nullptr);
  // A write view of a read-only mapping is refused with ERROR_ACCESS_DENIED.
  EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_WRITE, 0, 0, 16), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // View offsets must be multiples of 65536 here: 4096 fails with ERROR_MAPPED_ALIGNMENT, and
  // 65536 is accepted.
  EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_READ, 0, 4096, 16), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
  void* high = MapViewOfFile(readOnly, FILE_MAP_READ, 0, 65536, 16);
  EXPECT_NE(high, nullptr);
  UnmapViewOfFile(high);
  CloseHandle(readOnly);
}

}  // namespace
