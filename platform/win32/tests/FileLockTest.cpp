// Byte-range locks of file handles as Windows keeps them, and their meeting with the
// private-profile writer, which locks the whole file while it replaces it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/win32.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace {

// kWhole as both the low and high halves of the length, with the zeroed OVERLAPPED putting the
// start at offset 0, gives the widest range LockFileEx can name, so a lock covers every byte the
// file has or may grow to.
constexpr DWORD kWhole = 0xFFFFFFFFu;

// OPEN_ALWAYS lets the first call create the file and later calls reuse it; each call returns its
// own handle, and the tests hold several on one file at once and close them themselves.
HANDLE Open(const testsupport::CTempFolder& dir, const char* name, DWORD access = GENERIC_READ | GENERIC_WRITE) {
  return CreateFileW(dir.Wide(name).c_str(), access, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

BOOL LockWhole(HANDLE file, DWORD flags) {
  OVERLAPPED at{};
  return LockFileEx(file, flags, 0, kWhole, kWhole, &at);
}

// Unlocking must name exactly the range that was locked, so this uses the same offset 0 and kWhole
// length as LockWhole.
BOOL UnlockWhole(HANDLE file) {
  OVERLAPPED at{};
  return UnlockFileEx(file, 0, kWhole, kWhole, &at);
}

TEST(FileLock, SharedLocksOfTwoHandlesOverlapAndAnExclusiveLockExcludesEveryOtherHandle) {
  testsupport::CTempFolder dir;
  HANDLE a = Open(dir, "locked.ini");
  HANDLE b = Open(dir, "locked.ini");
  HANDLE readOnly = Open(dir, "locked.ini", GENERIC_READ);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);

  EXPECT_TRUE(LockWhole(a, LOCKFILE_FAIL_IMMEDIATELY));
  // Both a and readOnly now hold shared locks on the same range at once.
  EXPECT_TRUE(LockWhole(readOnly, LOCKFILE_FAIL_IMMEDIATELY)) << "a shared lock needs only read access";
  // The shared locks of a and readOnly block b's exclusive request, and FAIL_IMMEDIATELY makes it
  // fail with ERROR_LOCK_VIOLATION instead of waiting.
  EXPECT_FALSE(LockWhole(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  EXPECT_TRUE(UnlockWhole(a));
  EXPECT_TRUE(UnlockWhole(readOnly));

  EXPECT_TRUE(LockWhole(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY));
  // With b holding the whole file exclusively, even a shared request from another handle is
  // refused.
  EXPECT_FALSE(LockWhole(a, LOCKFILE_FAIL_IMMEDIATELY));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  // Ranges that do not meet do not conflict.
  OVERLAPPED far{};
  // far covers bytes 100 to 109 of other.ini; unlocking with the same OVERLAPPED and length
  // releases exactly that range.
  far.Offset = 100;
  HANDLE c = Open(dir, "other.ini");
  EXPECT_TRUE(LockFileEx(c, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 10, 0, &far));
  EXPECT_TRUE(UnlockFileEx(c, 0, 10, 0, &far));

  // A limit of this layer (Windows allows it): an exclusive lock needs write access.
  EXPECT_FALSE(LockWhole(readOnly, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // No OVERLAPPED, or an empty range, is a bad parameter.
  EXPECT_FALSE(LockFileEx(a, LOCKFILE_FAIL_IMMEDIATELY, 0, kWhole, kWhole, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  OVERLAPPED at{};
  // Zero in both halves of the length is the empty range.
  EXPECT_FALSE(LockFileEx(a, LOCKFILE_FAIL_IMMEDIATELY, 0, 0, 0, &at));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // b still holds its exclusive lock here; closing it drops the lock, as the next test shows.
  for (HANDLE h : {a, b, c, readOnly}) CloseHandle(h);
}

TEST(FileLock, UnlockFileExMustNameALockedRangeAndClosingTheHandleDropsItsLocks) {
  testsupport::CTempFolder dir;
  HANDLE a = Open(dir, "locked.ini");
  HANDLE b = Open(dir, "locked.ini");
  // Nothing is locked yet, so even the whole-file unlock fails.
  EXPECT_FALSE(UnlockWhole(a));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  ASSERT_TRUE(LockWhole(a, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY));
  OVERLAPPED at{};
  // Bytes 0 to 9 lie inside the locked range but are not that range, so the unlock is refused.
  EXPECT_FALSE(UnlockFileEx(a, 0, 10, 0, &at)) << "only the range locked can be unlocked";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_FALSE(UnlockWhole(b)) << "another handle's lock is not this handle's to release";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  // Closing a drops its exclusive lock, which is what lets b take one next.
  CloseHandle(a);
  EXPECT_TRUE(LockWhole(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY));
  CloseHandle(b);
}

TEST(FileLock, ALockWithoutFailImmediatelyWaitsUntilTheRangeIsFree) {
  testsupport::CTempFolder dir;
  HANDLE holder = Open(dir, "locked.ini");
  HANDLE waiter = Open(dir, "locked.ini");
  ASSERT_TRUE(LockWhole(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY));
  // Flags 0 ask for a shared lock that waits, so it runs on its own thread while this one checks
  // it is still blocked.
  auto locked = std::async(std::launch::async, [&] { return LockWhole(waiter, 0); });
  EXPECT_EQ(locked.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_TRUE(UnlockWhole(holder));
  // get returns only once the unlock above has freed the range.
  EXPECT_TRUE(locked.get());
  EXPECT_TRUE(UnlockWhole(waiter));
  CloseHandle(holder);
  CloseHandle(waiter);
}

TEST(FileLock, AnIniWriteWaitsWhileAnotherHandleHoldsASharedLockOnTheFile) {
  testsupport::CTempFolder dir;
  dir.Write("shared.ini", "[CefSettings]\r\nSwitchRatio=37\r\n");
  const std::wstring path = dir.Wide("shared.ini");
  HANDLE reader = Open(dir, "shared.ini");
  ASSERT_TRUE(LockWhole(reader, LOCKFILE_FAIL_IMMEDIATELY));

  std::atomic<bool> written{false};
  std::thread writer([&] {
    // Runs on its own thread because the write blocks for as long as reader keeps its shared lock.
    WritePrivateProfileStringW(L"CefSettings", L"SwitchRatio", L"55", path.c_str());
    written = true;
  });
  // Reads go on while the lock is held; the write does not happen until it is released.
  wchar_t value[16] = {};
  GetPrivateProfileStringW(L"CefSettings", L"SwitchRatio", L"", value, 16, path.c_str());
  EXPECT_STREQ(value, L"37");
  // Expected false: written has not become true within 300 ms, so the writer is still waiting.
  EXPECT_FALSE(testsupport::WaitUntil([&] { return written.load(); }, std::chrono::milliseconds(300)));
  EXPECT_EQ(dir.Read("shared.ini"), "[CefSettings]\r\nSwitchRatio=37\r\n");

  EXPECT_TRUE(UnlockWhole(reader));
  // Joining only after the unlock matters: before it, the writer could never finish and join would
  // wait forever.
  writer.join();
  GetPrivateProfileStringW(L"CefSettings", L"SwitchRatio", L"", value, 16, path.c_str());
  EXPECT_STREQ(value, L"55");
  CloseHandle(reader);
}

}  // namespace
