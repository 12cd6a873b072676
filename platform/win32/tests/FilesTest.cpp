/*
 * Checks that the Win32 file calls of platform/win32.h, run on a POSIX file system, behave as
 * their Windows counterparts do: moves, copies, creation dispositions, handle I/O, attributes,
 * folders and wildcard search, each failure reported through GetLastError with a Windows error
 * code. Every test works in its own CTempFolder, giving Wide names to the Win32 calls and Native
 * names to POSIX and std::filesystem checks, so each result is seen from both sides. Real
 * processes, a forked child holding a file open and a running copy of sleep, show how open or
 * running files block deletion, overwriting and folder renames. Name lookups are checked to ignore
 * case throughout.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <set>
#include <thread>

#include "platform/win32.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/WaitUntil.h"

namespace {

// Each check calls this straight after the call under test, so the error read is that call's.
DWORD LastError() { return GetLastError(); }

TEST(Files, MoveFileOntoAnExistingFileFailsWithErrorAlreadyExistsAndTouchesNeither) {
  testsupport::CTempFolder dir;
  dir.Write("from.txt", "new");
  dir.Write("to.txt", "old");
  // MoveFileW without flags never replaces, so an existing target fails the move and both files
  // keep their content.
  EXPECT_FALSE(MoveFileW(dir.Wide("from.txt").c_str(), dir.Wide("to.txt").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(dir.Read("from.txt"), "new");
  EXPECT_EQ(dir.Read("to.txt"), "old");
  // The same holds for folders, and for a target that differs from a file only in case.
  std::filesystem::create_directories(dir.Native("a/inner"));
  std::filesystem::create_directories(dir.Native("b"));
  EXPECT_FALSE(MoveFileW(dir.Wide("a").c_str(), dir.Wide("b").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // TO.TXT matches to.txt without regard to case, so it counts as an existing target.
  EXPECT_FALSE(MoveFileW(dir.Wide("from.txt").c_str(), dir.Wide("TO.TXT").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST(Files, MoveFileExReplacesOnlyWhenAskedAndReportsMissingFileOrFolder) {
  testsupport::CTempFolder dir;
  dir.Write("from.txt", "new");
  dir.Write("to.txt", "old");
  ASSERT_TRUE(MoveFileExW(dir.Wide("from.txt").c_str(), dir.Wide("to.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(dir.Read("to.txt"), "new");
  // The source is gone afterwards, so this was a move and not a copy.
  EXPECT_FALSE(std::filesystem::exists(dir.Native("from.txt")));

  // A missing file in an existing folder gives ERROR_FILE_NOT_FOUND, while a missing folder on
  // either side gives ERROR_PATH_NOT_FOUND.
  struct {
    const char* from;
    const char* to;
    DWORD error;
  } failures[] = {
      {"absent.txt", "x.txt", ERROR_FILE_NOT_FOUND},
      {"no/such/absent.txt", "x.txt", ERROR_PATH_NOT_FOUND},
      {"to.txt", "no/such/x.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& f : failures) {
    EXPECT_FALSE(MoveFileExW(dir.Wide(f.from).c_str(), dir.Wide(f.to).c_str(), MOVEFILE_REPLACE_EXISTING)) << f.from;
    EXPECT_EQ(LastError(), f.error) << f.from << " -> " << f.to;
  }
  // Renaming a file to another case of its own name is allowed, as on Windows.
  ASSERT_TRUE(MoveFileW(dir.Wide("to.txt").c_str(), dir.Wide("To.TXT").c_str()));
  EXPECT_TRUE(std::filesystem::exists(dir.Native("To.TXT")));
  EXPECT_FALSE(std::filesystem::exists(dir.Native("to.txt")));
}

TEST(Files, CopyFileHonoursFailIfExistsAndKeepsExecutableBitsAndWriteTime) {
  testsupport::CTempFolder dir;
  dir.Write("tool", "#!/bin/sh\n");
  ASSERT_EQ(chmod(dir.Native("tool").c_str(), 0755), 0);
  // Access and write times are both set to 1000000000 seconds after the epoch, so the copy's write
  // time can be compared exactly.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.Native("tool").c_str(), times, 0), 0);
  dir.Write("existing", "keep");

  // With bFailIfExists TRUE an existing target gives ERROR_FILE_EXISTS, unlike MoveFileW's
  // ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(CopyFileW(dir.Wide("tool").c_str(), dir.Wide("existing").c_str(), TRUE));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(dir.Read("existing"), "keep");

  ASSERT_TRUE(CopyFileW(dir.Wide("tool").c_str(), dir.Wide("existing").c_str(), FALSE));
  // TOOL finds tool without regard to case.
  ASSERT_TRUE(CopyFileW(dir.Wide("TOOL").c_str(), dir.Wide("copy").c_str(), TRUE));
  for (const char* name : {"existing", "copy"}) {
    struct stat st;
    ASSERT_EQ(stat(dir.Native(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << name;
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << name;
    EXPECT_EQ(dir.Read(name), "#!/bin/sh\n") << name;
  }
  ASSERT_TRUE(SetFileAttributesW(dir.Wide("copy").c_str(), FILE_ATTRIBUTE_READONLY));
  // A read-only target refuses to be overwritten even when overwriting is allowed.
  EXPECT_FALSE(CopyFileW(dir.Wide("tool").c_str(), dir.Wide("copy").c_str(), FALSE));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(CopyFileW(dir.Wide("absent").c_str(), dir.Wide("x").c_str(), FALSE));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Three entries remain (tool, existing, copy), so no failed copy left a partial file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Native()), {}), 3);  // no leftovers
}

// MOVEFILE_COPY_ALLOWED to another volume moves what is there: a link stays a link to the
// same target (never a copy of what it points at), and a copied file keeps its mode.
TEST(Files, MoveFileExAcrossVolumesMovesALinkAsALinkAndKeepsAFilesMode) {
  testsupport::CTempFolder here;
  const char* other = "/dev/shm";
  struct stat a, b;
  // The move must cross devices, so the test is skipped when /dev/shm is on the same file system
  // as the temp folder.
  if (stat(here.Native().c_str(), &a) != 0 || stat(other, &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system to move to";
  testsupport::CTempFolder awayFolder("platform-win32", other);
  const std::string away = awayFolder.Native();
  auto wide = [](const std::string& native) { return win32::Utf8ToWide(native); };

  here.Write("target.txt", "pointed at");
  ASSERT_EQ(chmod(here.Native("target.txt").c_str(), 0640), 0);
  struct Case {
    const char* name;
    std::string linkText;  // empty: a plain file
  };
  const Case cases[] = {
      {"absolute link", here.Native("target.txt")}, {"relative link", "../elsewhere/x"}, {"plain file", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses the names moved and arrived; removing arrived at the end of each case
    // keeps the next move, which cannot replace, from meeting an existing target.
    const std::string from = away + "/moved";
    if (c.linkText.empty()) {
      std::ofstream(from) << "content";
      ASSERT_EQ(chmod(from.c_str(), 0751), 0);
    } else {
      ASSERT_EQ(symlink(c.linkText.c_str(), from.c_str()), 0);
    }
    const std::string to = here.Native("arrived");
    ASSERT_TRUE(MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_COPY_ALLOWED));
    struct stat st;
    // lstat looks at the entry itself and not at what a link points to, so a moved link is seen as
    // a link.
    EXPECT_NE(lstat(from.c_str(), &st), 0);
    ASSERT_EQ(lstat(to.c_str(), &st), 0);
    if (c.linkText.empty()) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      // The 07777 mask takes in the set-id and sticky bits too, so the mode must be exactly 0751.
      EXPECT_EQ(st.st_mode & 07777, 0751u);
      EXPECT_EQ(here.Read("arrived"), "content");
    } else {
      ASSERT_TRUE(S_ISLNK(st.st_mode));
      EXPECT_EQ(std::filesystem::read_symlink(to).string(), c.linkText);
    }
    std::filesystem::remove(to);
  }
  // target.txt keeps its content and its 0640 mode, so moving the absolute link did not copy or
  // touch its target.
  EXPECT_EQ(here.Read("target.txt"), "pointed at");
  struct stat target;
  ASSERT_EQ(stat(here.Native("target.txt").c_str(), &target), 0);
  EXPECT_EQ(target.st_mode & 07777, 0640u);
}

// A copy of a program run from the folder until the test ends it.
class CRunningCopy : public testsupport::CChildProcess {
 public:
  // The program gets the argument 600; the copy of sleep used below then runs far longer than the
  // test.
  explicit CRunningCopy(const std::string& path) : CChildProcess(path, {"600"}, testsupport::Quiet({})) {}
  // True once the process runs the copy.
  bool WaitUntilRunning(const std::string& path) const {
    struct stat want;
    if (stat(path.c_str(), &want) != 0) return false;
    return testsupport::WaitUntil([&] {
      struct stat image;
      // /proc/<pid>/exe names the image the process runs; a matching inode means the exec is done
      // and the copy in the folder is what runs.
      return stat(("/proc/" + std::to_string(Pid()) + "/exe").c_str(), &image) == 0 && image.st_ino == want.st_ino;
    });
  }
  void Stop() { Kill(); }
};

TEST(Files, ARunningProgramCanBeRenamedButNotDeletedOrOverwritten) {
  testsupport::CTempFolder dir;
  // The running image has to be a file inside the temp folder, so sleep is copied there first.
  ASSERT_TRUE(CopyFileW(L"/bin/sleep", dir.Wide("client.exe").c_str(), TRUE));
  dir.Write("other", "x");
  CRunningCopy client(dir.Native("client.exe"));
  ASSERT_TRUE(client.WaitUntilRunning(dir.Native("client.exe")));

  // Each way of replacing the running image fails, with ACCESS_DENIED for delete and move and
  // SHARING_VIOLATION for copy.
  EXPECT_FALSE(DeleteFileW(dir.Wide("client.exe").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(CopyFileW(dir.Wide("other").c_str(), dir.Wide("client.exe").c_str(), FALSE));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileExW(dir.Wide("other").c_str(), dir.Wide("client.exe").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Moving the running program aside is what Windows allows.
  ASSERT_TRUE(MoveFileW(dir.Wide("client.exe").c_str(), dir.Wide("client.exe.forbid").c_str()));
  // Renaming does not free the image: under its new name it still cannot be deleted until the
  // process is stopped.
  EXPECT_FALSE(DeleteFileW(dir.Wide("client.exe.forbid").c_str()));
  client.Stop();
  EXPECT_TRUE(DeleteFileW(dir.Wide("client.exe.forbid").c_str()));
}

TEST(Files, AFolderCannotBeRenamedWhileAProcessHoldsAFileOpenInIt) {
  testsupport::CTempFolder dir;
  std::filesystem::create_directories(dir.Native("data/sub"));
  dir.Write("data/sub/quotes.dat", "x");
  // The pipe lets the child report that its open has happened before the parent tries the rename.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The file sits two folders below data, so any open file inside the tree blocks the rename,
    // not only a direct child.
    int fd = open(dir.Native("data/sub/quotes.dat").c_str(), O_RDONLY);
    // A failed open sends 'n', so the parent's check fails instead of renaming with nothing held
    // open.
    char ready = fd >= 0 ? 'y' : 'n';
    if (write(pipeFds[1], &ready, 1) != 1) _exit(1);
    // pause keeps the child, and with it the open descriptor, alive until it is killed.
    pause();
    _exit(0);
  }
  char ready = 0;
  ASSERT_EQ(read(pipeFds[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'y');
  EXPECT_FALSE(MoveFileW(dir.Wide("data").c_str(), dir.Wide("databk_1").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(std::filesystem::exists(dir.Native("data/sub/quotes.dat")));
  kill(holder, SIGKILL);
  // Reaping the child ensures its descriptor is closed before the rename is tried again.
  waitpid(holder, nullptr, 0);
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_TRUE(MoveFileW(dir.Wide("data").c_str(), dir.Wide("databk_1").c_str()));
  EXPECT_TRUE(std::filesystem::exists(dir.Native("databk_1/sub/quotes.dat")));
}

TEST(Files, CreateFileDispositionsSucceedAndFailAsOnWindows) {
  testsupport::CTempFolder dir;
  dir.Write("exists", "content");
  // contentAfter of nullptr means there is no file to read back; opens that succeed also set a
  // last error, ERROR_ALREADY_EXISTS when the file was there and ERROR_SUCCESS when it was made.
  struct {
    const char* name;
    DWORD disposition;
    bool opens;
    DWORD error;
    const char* contentAfter;
  } cases[] = {
      {"exists", CREATE_NEW, false, ERROR_FILE_EXISTS, "content"},
      {"new1", CREATE_NEW, true, ERROR_SUCCESS, ""},
      {"exists", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "content"},
      {"new2", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"absent", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"no/such/file", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"absent", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"exists", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
  };
  // Cases run in order: earlier cases expect "exists" to still hold "content", so the truncating
  // CREATE_ALWAYS case must stay last.
  for (const auto& c : cases) {
    HANDLE h = CreateFileW(dir.Wide(c.name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.disposition;
    EXPECT_EQ(LastError(), c.error) << c.name << " " << c.disposition;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (c.contentAfter) {
      EXPECT_EQ(dir.Read(c.name), c.contentAfter) << c.name << " " << c.disposition;
    }
  }
  std::filesystem::create_directories(dir.Native("folder"));
  // Opening a folder as a file fails with ERROR_ACCESS_DENIED.
  EXPECT_EQ(CreateFileW(dir.Wide("folder").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Files, ReadWriteSeekAndTruncateThroughAFileHandle) {
  testsupport::CTempFolder dir;
  HANDLE h = CreateFileW(dir.Wide("f.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_TRUE(FlushFileBuffers(h));
  // high starts at 7 so the check sees GetFileSize write 0 into it.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 11u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "world");
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(n, 0u);
  // 11 - 20 = -9 lies before the start of the file, so the seek fails.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  LARGE_INTEGER move, position;
  move.QuadPart = -6;
  // 11 - 6 = 5, and SetEndOfFile cuts the file there, leaving hello.
  ASSERT_TRUE(SetFilePointerEx(h, move, &position, FILE_END));
  EXPECT_EQ(position.QuadPart, 5);
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 5);
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_EQ(dir.Read("f.bin"), "hello");
  // h was closed above, so using it again gives ERROR_INVALID_HANDLE.
  EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  HANDLE ro = CreateFileW(dir.Wide("f.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(ro, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(ro);
}

TEST(Files, TheReadOnlyAttributeIsTheWriteBitAndBlocksWritingAndDeleting) {
  testsupport::CTempFolder dir;
  dir.Write("f.txt", "x");
  std::filesystem::create_directories(dir.Native("sub"));
  // A folder reports only FILE_ATTRIBUTE_DIRECTORY and a file reports FILE_ATTRIBUTE_ARCHIVE;
  // F.TXT finds f.txt.
  EXPECT_EQ(GetFileAttributesW(dir.Wide("sub").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(dir.Wide("F.TXT").c_str()), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesW(dir.Wide("absent").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  ASSERT_TRUE(SetFileAttributesW(dir.Wide("f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  // Setting read-only keeps the archive bit alongside it.
  EXPECT_EQ(GetFileAttributesW(dir.Wide("f.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(CreateFileW(dir.Wide("f.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(dir.Wide("f.txt").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  FILE* file = nullptr;
  // _wfopen_s reports the refusal as the errno value EACCES.
  EXPECT_EQ(_wfopen_s(&file, dir.Wide("f.txt").c_str(), L"w"), EACCES);

  ASSERT_TRUE(SetFileAttributesW(dir.Wide("f.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  // The bytes come back exactly as written, with no byte-order mark in front.
  ASSERT_EQ(_wfopen_s(&file, dir.Wide("f.txt").c_str(), L"wt, ccs=UTF-8"), 0);
  fputs("\xE5\x80\xBC", file);
  fclose(file);
  EXPECT_EQ(dir.Read("f.txt"), "\xE5\x80\xBC");
  EXPECT_TRUE(DeleteFileW(dir.Wide("f.txt").c_str()));
  EXPECT_FALSE(DeleteFileW(dir.Wide("f.txt").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // DeleteFileW on a folder fails with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(DeleteFileW(dir.Wide("sub").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A failed _wfopen_s also sets the Windows last error.
  EXPECT_EQ(_wfopen_s(&file, dir.Wide("absent").c_str(), L"rb"), ENOENT);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, CreateAndRemoveDirectoryReportExistingNonEmptyAndMissingFolders) {
  testsupport::CTempFolder dir;
  EXPECT_TRUE(CreateDirectoryW(dir.Wide("d").c_str(), nullptr));
  // D names the existing d, since folder names ignore case.
  EXPECT_FALSE(CreateDirectoryW(dir.Wide("D").c_str(), nullptr));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The backslash is taken as a separator, and since x does not exist the path is not found.
  EXPECT_FALSE(CreateDirectoryW(dir.Wide("x\\y").c_str(), nullptr));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  dir.Write("d/file", "x");
  EXPECT_FALSE(RemoveDirectoryW(dir.Wide("d").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // RemoveDirectoryW on a file fails with ERROR_DIRECTORY.
  EXPECT_FALSE(RemoveDirectoryW(dir.Wide("d\\file").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_TRUE(DeleteFileW(dir.Wide("d\\file").c_str()));
  EXPECT_TRUE(RemoveDirectoryW(dir.Wide("D").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.Native("d")));
}

// Collects every name matching pattern, with error set to ERROR_SUCCESS, or returns an empty set
// with error set to FindFirstFileW's failure; the search must end with ERROR_NO_MORE_FILES.
std::set<std::wstring> List(const std::wstring& pattern, DWORD& error) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  error = find == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (find == INVALID_HANDLE_VALUE) return names;
  // A do-while is needed because FindFirstFileW has already filled data with the first match.
  do names.insert(data.cFileName);
  while (FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  return names;
}

TEST(Files, FindFirstFileMatchesStarAndQuestionMarkWithoutCase) {
  testsupport::CTempFolder dir;
  for (const char* name : {"a.txt", "B.TXT", "readme", "data1.bin", "data22.bin"}) dir.Write(name, "x");
  std::filesystem::create_directories(dir.Native("Sub"));
  struct {
    const char* pattern;
    std::set<std::wstring> names;
    DWORD error;
  } cases[] = {
      {"*.txt", {L"a.txt", L"B.TXT"}, ERROR_SUCCESS},
      {"DATA?.BIN", {L"data1.bin"}, ERROR_SUCCESS},
      {"data*", {L"data1.bin", L"data22.bin"}, ERROR_SUCCESS},
      {"*", {L".", L"..", L"a.txt", L"B.TXT", L"readme", L"data1.bin", L"data22.bin", L"Sub"}, ERROR_SUCCESS},
      {"*.*", {L".", L"..", L"a.txt", L"B.TXT", L"readme", L"data1.bin", L"data22.bin", L"Sub"}, ERROR_SUCCESS},
      {"README", {L"readme"}, ERROR_SUCCESS},
      {"nothing*", {}, ERROR_FILE_NOT_FOUND},
      {"missing\\*", {}, ERROR_PATH_NOT_FOUND},
  };
  // * and *.* give the same set, including . and .., the folder Sub and the dotless readme; ?
  // stands for exactly one character, so data22.bin does not match DATA?.BIN.
  for (const auto& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(List(dir.Wide(c.pattern), error), c.names) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
  WIN32_FIND_DATAW data;
  // s* finds Sub without regard to case, and a folder's attributes are FILE_ATTRIBUTE_DIRECTORY
  // alone.
  HANDLE find = FindFirstFileW(dir.Wide("s*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  FindClose(find);
  find = FindFirstFileW(dir.Wide("a.txt").c_str(), &data);
  // a.txt was written as "x", so its size is 1.
  EXPECT_EQ(data.nFileSizeLow, 1u);
  FindClose(find);
}

}  // namespace
