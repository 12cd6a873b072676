// Named mutexes behave as on Windows across processes: the name exists while any live
// process holds a handle, a killed holder frees it, exactly one of many concurrent
// creators creates it, and handles are not inherited by children.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/runtime_dir.h"
#include "test_support.h"

// The process environment, handed unchanged to the child that posix_spawn starts.
extern char** environ;

namespace {

using namespace testing_support;

// Opens and at once closes the name, so checking leaves no handle behind; a failed open leaves its
// error for the caller to read.
bool NameExists(const std::wstring& name) {
  HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  if (h) CloseHandle(h);
  return h != nullptr;
}

TEST(Mutex, CreateReportsAlreadyExistsWithinTheProcessAndOpenFailsOnceAllHandlesClose) {
  std::wstring name = UniqueName(L"local");
  EXPECT_FALSE(NameExists(name));
  // A name that was never made fails to open with ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(first, nullptr);
  // CreateMutexW sets the last error even on success, ERROR_SUCCESS for a new mutex, which is how
  // a caller tells it from an existing one.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // bInitialOwner is ignored for an existing mutex: this thread owns nothing.
  EXPECT_FALSE(ReleaseMutex(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(first);
  // One open handle is enough to keep the name.
  EXPECT_TRUE(NameExists(name));
  CloseHandle(second);
  EXPECT_FALSE(NameExists(name));
}

TEST(Mutex, OwnershipIsRecursivePerThreadAndExcludesOtherThreads) {
  HANDLE h = CreateMutexW(nullptr, TRUE, UniqueName(L"threads").c_str());
  ASSERT_NE(h, nullptr);
  // The creating thread already owns the mutex, so waiting again succeeds at once and raises its
  // count to two.
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // recursion
  DWORD otherResult = 0;
  // A wait from another thread times out while any count remains; the thread is joined before its
  // result is read.
  std::thread([&] { otherResult = WaitForSingleObject(h, 50); }).join();
  EXPECT_EQ(otherResult, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(h));
  std::thread([&] { otherResult = WaitForSingleObject(h, 50); }).join();
  EXPECT_EQ(otherResult, WAIT_TIMEOUT);  // still owned once
  EXPECT_TRUE(ReleaseMutex(h));
  // After both releases bring the count to zero, another thread can take the mutex; it releases
  // what it took, so the handle is closed unowned.
  std::thread([&] {
    otherResult = WaitForSingleObject(h, 0);
    ReleaseMutex(h);
  }).join();
  EXPECT_EQ(otherResult, WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST(Mutex, HolderKilledWithSigkillFreesTheNameAndItsOwnership) {
  CTempFolder tmp;
  std::wstring name = UniqueName(L"killed");
  PROCESS_INFORMATION holder =
      StartHelper(L"mutex-hold " + Quoted(win32::WideToUtf8(name)) + L" " + Quoted(tmp.Native("ready")) + L" own");
  ASSERT_NE(holder.hProcess, nullptr);
  // The helper writes CREATED only after making and owning the mutex, so the mutex is held before
  // this process opens it.
  ASSERT_EQ(WaitForFile(tmp.Native("ready")), "CREATED");

  HANDLE mine = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);  // the holder owns it

  // Ends the holder, whose ownership must pass to the wait below.
  EndAndClose(holder);
  // Ownership passes to a waiter when the owner dies (Windows says WAIT_ABANDONED).
  EXPECT_EQ(WaitForSingleObject(mine, 60000), WAIT_OBJECT_0);
  // Taking the mutex from the dead owner gives this thread one count, so one release frees it.
  EXPECT_TRUE(ReleaseMutex(mine));
  EXPECT_TRUE(NameExists(name));  // our handle still holds it
  CloseHandle(mine);
  EXPECT_FALSE(NameExists(name));

  // ERROR_SUCCESS shows the name was made anew, not reopened.
  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
}

TEST(Mutex, TwentyConcurrentCreatorsGiveExactlyOneCreator) {
  CTempFolder tmp;
  std::wstring name = UniqueName(L"race");
  std::vector<PROCESS_INFORMATION> racers;
  // Twenty helpers start and block until the gate file appears, so their creates run as close
  // together as possible.
  for (int i = 0; i < 20; ++i) {
    racers.push_back(StartHelper(L"mutex-race " + Quoted(win32::WideToUtf8(name)) + L" " + Quoted(tmp.Native("gate")) +
                                 L" " + Quoted(tmp.Native("result" + std::to_string(i)))));
    ASSERT_NE(racers.back().hProcess, nullptr);
  }
  { std::ofstream(tmp.Native("gate")) << "go"; }
  int created = 0, existed = 0;
  for (int i = 0; i < 20; ++i) {
    std::string result = WaitForFile(tmp.Native("result" + std::to_string(i)));
    // A helper that failed counts as neither, so the two checks together also catch a FAILED.
    created += result == "CREATED";
    existed += result == "EXISTS";
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(existed, 19);
  // Once every racer is gone, no handle remains and the name disappears.
  for (auto& racer : racers) EndAndClose(racer);
  EXPECT_FALSE(NameExists(name));
}

TEST(Mutex, ChildStartedAfterCreationDoesNotKeepTheName) {
  std::wstring name = UniqueName(L"inherit");
  HANDLE h = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(h, nullptr);
  // Started with plain posix_spawn, which passes every descriptor without close-on-exec.
  pid_t child = 0;
  std::string helper = HelperPath();
  char* argv[] = {helper.data(), const_cast<char*>("sleep"), nullptr};
  // The child is spawned while this process still owns the mutex, so a handle inherited by the
  // child would keep the name alive past the close below.
  ASSERT_EQ(posix_spawn(&child, helper.c_str(), nullptr, nullptr, argv, environ), 0);
  CloseHandle(h);
  EXPECT_FALSE(NameExists(name));
  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
  // The child is killed and reaped, so no process outlives the test.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(Mutex, NamesCannotWalkOutOfTheRuntimeFolder) {
  // Each name tries to leave the folder through a separator, a parent reference or a newline; the
  // file name built from it must contain none of these.
  const std::wstring names[] = {L"../../etc/escape", L"..\\..\\escape", L"a/b", L"..", L"x\n"};
  for (const auto& name : names) {
    std::string file = win32::RuntimeObjectFileName("mutex", name);
    EXPECT_EQ(file.find('/'), std::string::npos) << file;
    EXPECT_EQ(file.find(".."), std::string::npos) << file;
    EXPECT_EQ(file.find('\n'), std::string::npos) << file;
  }
  // Distinct names stay distinct.
  EXPECT_NE(win32::RuntimeObjectFileName("mutex", L"a/b"), win32::RuntimeObjectFileName("mutex", L"a\\b"));
}

TEST(RuntimeFolder, RefusesAFolderOwnedBySomeoneElse) {
  CTempFolder tmp;
  // Both variables are saved so they can be restored at the end; an empty one is put back as
  // unset.
  std::string savedTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  std::string savedXdg = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
  setenv("TMPDIR", tmp.Native().c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  // With XDG_RUNTIME_DIR unset, the folder is made under TMPDIR, named with the effective user id,
  // with mode 0700.
  std::string made = win32::RuntimeDirectory();
  EXPECT_EQ(made, tmp.Native("suite-runtime-" + std::to_string(geteuid())));
  struct stat st;
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder open to others is refused, and so is one of another user's (needs root to make).
  chmod(made.c_str(), 0755);
  // Once others may read the folder it is refused and an empty string comes back. Creating a named
  // mutex then fails, because it needs the folder.
  EXPECT_EQ(win32::RuntimeDirectory(), "");
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, UniqueName(L"refused").c_str()), nullptr);
  if (geteuid() == 0) {
    chmod(made.c_str(), 0700);
    // Only root can hand the folder to another user id; owned by another user, the folder is
    // refused even at mode 0700.
    ASSERT_EQ(chown(made.c_str(), 65534, 65534), 0);
    EXPECT_EQ(win32::RuntimeDirectory(), "");
  }
  savedTmp.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", savedTmp.c_str(), 1);
  if (!savedXdg.empty()) setenv("XDG_RUNTIME_DIR", savedXdg.c_str(), 1);
}

}  // namespace
