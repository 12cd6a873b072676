// Files beyond open, read and write, as Windows answers: attributes and sizes without opening,
// times, free space and volumes, the final path behind a handle, streams that open no folder,
// anonymous pipes as a child's standard output, and the failures of the durable replace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>

#include "test_support.h"

namespace {

using namespace testing_support;

TEST(FileInfo, AttributesAndSizeComeWithoutOpeningTheFile) {
  testsupport::CTempFolder dir;
  dir.Write("five.txt", "12345");
  ASSERT_TRUE(CreateDirectoryW(dir.Wide("sub").c_str(), nullptr));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(dir.Wide("five.txt").c_str(), GetFileExInfoStandard, &data));
  // A plain file reports ARCHIVE alone, and a folder reports DIRECTORY alone.
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  ASSERT_TRUE(GetFileAttributesExW(dir.Wide("sub").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_FALSE(GetFileAttributesExW(dir.Wide("missing").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing folder on the way gives ERROR_PATH_NOT_FOUND and a missing last name gives
  // ERROR_FILE_NOT_FOUND; the backslash is read as a separator.
  EXPECT_FALSE(GetFileAttributesExW(dir.Wide("missing\\deeper").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // GetFileExMaxInfoLevel only marks the end of the levels, so it is refused.
  EXPECT_FALSE(GetFileAttributesExW(dir.Wide("five.txt").c_str(), GetFileExMaxInfoLevel, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FileInfo, TimesSetThroughAHandleAreReadBackAndTheCreationTimeIsLeft) {
  testsupport::CTempFolder dir;
  dir.Write("dated.txt", "x");
  HANDLE file = CreateFileW(dir.Wide("dated.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const FILETIME written = win32::FileTimeFromUnix(1700000000, 500000000);  // 2023-11-14, half a second
  // Null creation and access pointers leave those times alone; only the last write time is set.
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  FILETIME lastWrite{};
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &lastWrite));
  CloseHandle(file);
  // Both words match, so the half second survives the round trip at full precision.
  EXPECT_EQ(lastWrite.dwLowDateTime, written.dwLowDateTime);
  EXPECT_EQ(lastWrite.dwHighDateTime, written.dwHighDateTime);
  EXPECT_EQ(win32::UnixSecondsFromFileTime(lastWrite), 1700000000);
  EXPECT_FALSE(SetFileTime(nullptr, nullptr, nullptr, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FileInfo, FreeSpaceNeedsAnExistingFolderAndVolumesAreNamedByTheirRoot) {
  testsupport::CTempFolder dir;
  ULARGE_INTEGER free{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(dir.Wide().c_str(), &free, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  // The caller's free space is at most the volume's total free space, which is at most its size.
  EXPECT_LE(free.QuadPart, totalFree.QuadPart);
  EXPECT_LE(totalFree.QuadPart, total.QuadPart);
  EXPECT_FALSE(GetDiskFreeSpaceExW(dir.Wide("missing").c_str(), &free, nullptr, nullptr));
  dir.Write("file", "x");
  // An existing file is not enough: the path must be a folder, else the call fails with
  // ERROR_DIRECTORY.
  EXPECT_FALSE(GetDiskFreeSpaceExW(dir.Wide("file").c_str(), &free, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

  // The root of the volume, with its separator; a path not made yet lies on its folder's volume.
  WCHAR root[MAX_PATH] = {}, again[MAX_PATH] = {};
  ASSERT_TRUE(GetVolumePathNameW(dir.Wide("file").c_str(), root, MAX_PATH));
  ASSERT_TRUE(GetVolumePathNameW(dir.Wide("not\\yet\\made.txt").c_str(), again, MAX_PATH));
  EXPECT_STREQ(root, again);
  const std::wstring volume = root;
  ASSERT_FALSE(volume.empty());
  EXPECT_TRUE(volume.back() == L'\\' || volume.back() == L'/');
  // The root without its trailing separator must begin the folder's path; a one-character root
  // gives an empty prefix, which every path starts with.
  EXPECT_EQ(dir.Wide().find(volume.size() > 1 ? volume.substr(0, volume.size() - 1) : L""), 0u) << "a root above it";
  WCHAR tiny[2];
  // Two characters cannot hold a root of two or more plus its terminator; a one-character root
  // would fit, so the check is skipped then.
  if (volume.size() >= 2) {
    EXPECT_FALSE(GetVolumePathNameW(dir.Wide().c_str(), tiny, 2));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  }

  // "\\.\" and the root without its separator opens the volume; flushing it writes its caches.
  const std::wstring device = L"\\\\.\\" + (volume.size() > 1 ? volume.substr(0, volume.size() - 1) : volume);
  HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FlushFileBuffers(handle));
  CloseHandle(handle);
  EXPECT_EQ(CreateFileW((L"\\\\.\\" + dir.Wide()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE)
      << "a folder that is no volume's root";
}

TEST(FileInfo, TheFinalPathFollowsLinksAndTheOtherNamesOfAFolder) {
  testsupport::CTempFolder dir;
  dir.Write("real/target.txt", "x");
  ASSERT_EQ(symlink(dir.Native("real").c_str(), dir.Native("link").c_str()), 0);
  // Opens with no access rights and FILE_FLAG_BACKUP_SEMANTICS, which folders need. It then asks
  // for the path twice: once to read it, and once with four characters to see the size the call
  // asks for.
  auto finalPath = [](const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring(L"<not opened>");
    WCHAR buffer[MAX_PATH] = {};
    const DWORD length = GetFinalPathNameByHandleW(file, buffer, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    WCHAR small[4];
    const DWORD needed = GetFinalPathNameByHandleW(file, small, 4, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    // Success returns the length without the terminator, while a too-small buffer returns the size
    // with it, hence the +1.
    EXPECT_EQ(needed, length + 1) << "the size needed, terminator included";
    return std::wstring(buffer, length);
  };
  const std::wstring direct = finalPath(dir.Wide("real\\target.txt"));
  EXPECT_EQ(finalPath(dir.Wide("link\\target.txt")), direct);
  EXPECT_EQ(finalPath(dir.Wide("REAL\\TARGET.TXT")), direct);  // found without case, named as it is
  EXPECT_EQ(finalPath(dir.Wide("link")), finalPath(dir.Wide("real")));
  EXPECT_EQ(direct.substr(direct.size() - 10), L"target.txt");
}

TEST(FileInfo, StreamsOpenNoFolderAndSeekAndCutPast2GiB) {
  testsupport::CTempFolder dir;
  ASSERT_TRUE(CreateDirectoryW(dir.Wide("folder").c_str(), nullptr));
  FILE* stream = nullptr;
  // A folder cannot be opened as a stream: the C error is EACCES, the stream stays null and the
  // last error is set as well.
  EXPECT_EQ(_wfopen_s(&stream, dir.Wide("folder").c_str(), L"rb"), EACCES);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(fopen_s(&stream, dir.Native("missing").c_str(), "rb"), ENOENT);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  ASSERT_EQ(fopen_s(&stream, dir.Native("sparse.bin").c_str(), "w+b"), 0);
  // 3 << 30 is 3221225472, above 2147483647, the largest signed 32-bit value.
  const long long beyond = 3LL << 30;  // past what a 32-bit offset holds
  // The file grows without any writes; seeking to its end and then 2 back from there shows that
  // 64-bit offsets work both ways.
  ASSERT_EQ(_chsize_s(_fileno(stream), beyond), 0);
  EXPECT_EQ(_filelengthi64(_fileno(stream)), beyond);
  ASSERT_EQ(_fseeki64(stream, 0, SEEK_END), 0);
  EXPECT_EQ(_ftelli64(stream), beyond);
  ASSERT_EQ(_fseeki64(stream, -2, SEEK_CUR), 0);
  EXPECT_EQ(_ftelli64(stream), beyond - 2);
  // Cutting back to 4 bytes shrinks the file, and a negative size is refused with EINVAL.
  EXPECT_EQ(_chsize_s(_fileno(stream), 4), 0);
  EXPECT_EQ(_filelengthi64(_fileno(stream)), 4);
  EXPECT_EQ(_chsize_s(_fileno(stream), -1), EINVAL);
  fclose(stream);
  EXPECT_EQ(_fileno(nullptr), -1);
}

TEST(FileInfo, APipeCarriesAChildsOutputUntilItEnds) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  // Clearing inheritance on the reading end lets only the writing end pass to the child.
  EXPECT_TRUE(SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0));
  // A flag value the call does not accept makes it fail.
  EXPECT_FALSE(SetHandleInformation(read, 4, 0));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  std::wstring line = L"\"" + win32::Utf8ToWide(HelperPath()) + L"\" print \"line one\"";
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                             &child));
  // Until this handle is closed, the pipe keeps a writer after the child exits, and the reads
  // below would never see the end.
  CloseHandle(write);  // the child holds the only writing end now
  std::string output;
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  EXPECT_EQ(output, "line one\n");
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetFinalPathNameByHandleW(read, name, MAX_PATH, 0), 0u) << "a pipe has no path";
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(read);

  // Reuses the command line and startup info with only the output changed, so that handle alone
  // makes the call fail.
  startup.hStdOutput = GetCurrentProcess();  // no file or pipe
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FileInfo, PermissionBitsAreReadAndSetAsTheyStand) {
  testsupport::CTempFolder dir;
  dir.Write("program", "x");
  // 0750 is octal: read, write and run for the owner, read and run for the group, nothing for
  // others; it is read back unchanged.
  ASSERT_TRUE(win32::SetPermissionBits(dir.Wide("program").c_str(), 0750));
  DWORD bits = 0;
  ASSERT_TRUE(win32::GetPermissionBits(dir.Wide("program").c_str(), &bits));
  EXPECT_EQ(bits, 0750u);
  // 010000 lies above 07777, the highest value the twelve mode bits can make.
  EXPECT_FALSE(win32::SetPermissionBits(dir.Wide("program").c_str(), 010000));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(win32::GetPermissionBits(dir.Wide("missing").c_str(), &bits));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A write-through replace fails as the plain one does: nothing replaces a read-only file, and a
// missing file or folder is told apart; the target keeps its content.
TEST(FileInfo, AWriteThroughReplaceFailsLikeThePlainOneAndKeepsTheTarget) {
  testsupport::CTempFolder dir;
  dir.Write("locked.ini", "kept");
  // This read-only target is what the moves below try to replace.
  ASSERT_TRUE(SetFileAttributesW(dir.Wide("locked.ini").c_str(), FILE_ATTRIBUTE_READONLY));
  dir.Write("next.tmp", "new");
  const struct {
    const char* from;
    const char* to;
    DWORD error;
  } failures[] = {
      {"next.tmp", "locked.ini", ERROR_ACCESS_DENIED},
      {"gone.tmp", "locked.ini", ERROR_FILE_NOT_FOUND},
      {"next.tmp", "no/folder/x.ini", ERROR_PATH_NOT_FOUND},
  };
  // The missing source is reported even though the target is read-only, and forward slashes in the
  // target count as separators too.
  for (const auto& f : failures) {
    EXPECT_FALSE(MoveFileExW(dir.Wide(f.from).c_str(), dir.Wide(f.to).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        << f.from;
    EXPECT_EQ(GetLastError(), f.error) << f.from << " -> " << f.to;
  }
  EXPECT_EQ(dir.Read("locked.ini"), "kept");
  EXPECT_EQ(dir.Read("next.tmp"), "new");
}

}  // namespace
