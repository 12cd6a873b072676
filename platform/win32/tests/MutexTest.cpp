// Named mutexes behave as on Windows across processes: the name exists while any live
// process holds a handle, a killed holder frees it, exactly one of many concurrent
// creators creates it, and handles are not inherited by children.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win32/runtime_dir.h"
#include "test_support.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/UserOfNoAccount.h"

extern char** environ;

namespace {

using namespace testing_support;

bool NameExists(const std::wstring& name) {
  HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  if (h) CloseHandle(h);
  return h != nullptr;
}

TEST(Mutex, CreateReportsAlreadyExistsWithinTheProcessAndOpenFailsOnceAllHandlesClose) {
  std::wstring name = UniqueName(L"local");
  EXPECT_FALSE(NameExists(name));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // bInitialOwner is ignored for an existing mutex: this thread owns nothing.
  EXPECT_FALSE(ReleaseMutex(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(first);
  EXPECT_TRUE(NameExists(name));
  CloseHandle(second);
  EXPECT_FALSE(NameExists(name));
}

TEST(Mutex, OwnershipIsRecursivePerThreadAndExcludesOtherThreads) {
  HANDLE h = CreateMutexW(nullptr, TRUE, UniqueName(L"threads").c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // recursion
  DWORD otherResult = 0;
  std::thread([&] { otherResult = WaitForSingleObject(h, 50); }).join();
  EXPECT_EQ(otherResult, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(h));
  std::thread([&] { otherResult = WaitForSingleObject(h, 50); }).join();
  EXPECT_EQ(otherResult, WAIT_TIMEOUT);  // still owned once
  EXPECT_TRUE(ReleaseMutex(h));
  std::thread([&] {
    otherResult = WaitForSingleObject(h, 0);
    ReleaseMutex(h);
  }).join();
  EXPECT_EQ(otherResult, WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST(Mutex, HolderKilledWithSigkillFreesTheNameAndItsOwnership) {
  testsupport::CTempFolder tmp;
  std::wstring name = UniqueName(L"killed");
  PROCESS_INFORMATION holder =
      StartHelper(L"mutex-hold " + Quoted(win32::WideToUtf8(name)) + L" " + Quoted(tmp.Native("ready")) + L" own");
  ASSERT_NE(holder.hProcess, nullptr);
  ASSERT_EQ(WaitForFile(tmp.Native("ready")), "CREATED");

  HANDLE mine = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);  // the holder owns it

  EndAndClose(holder);
  // Ownership passes to a waiter when the owner dies, as abandoned; once released, the next
  // owner takes it plainly.
  EXPECT_EQ(WaitForSingleObject(mine, 60000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mine));
  DWORD next = WAIT_FAILED;
  std::thread([&] {
    next = WaitForSingleObject(mine, 60000);
    ReleaseMutex(mine);
  }).join();
  EXPECT_EQ(next, WAIT_OBJECT_0);
  EXPECT_TRUE(NameExists(name));  // our handle still holds it
  CloseHandle(mine);
  EXPECT_FALSE(NameExists(name));

  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
}

// A crash handler gives the name up without a lock or an allocation, its handle left open:
// another process then creates the mutex and takes its ownership at once.
TEST(Mutex, ADroppedHoldLetsAnotherProcessCreateAndOwnTheName) {
  testsupport::CTempFolder tmp;
  std::wstring name = UniqueName(L"dropped");
  HANDLE mine = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mine, nullptr);
  const int descriptor = win32::NamedMutexDescriptor(mine);
  ASSERT_GE(descriptor, 0);
  win32::DropNamedMutexHold(descriptor);
  PROCESS_INFORMATION holder =
      StartHelper(L"mutex-hold " + Quoted(win32::WideToUtf8(name)) + L" " + Quoted(tmp.Native("ready")) + L" own");
  ASSERT_NE(holder.hProcess, nullptr);
  EXPECT_EQ(WaitForFile(tmp.Native("ready")), "CREATED");
  EndAndClose(holder);
  CloseHandle(mine);

  HANDLE unnamed = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(win32::NamedMutexDescriptor(unnamed), -1);
  CloseHandle(unnamed);
  EXPECT_EQ(win32::NamedMutexDescriptor(nullptr), -1);
}

TEST(Mutex, TwentyConcurrentCreatorsGiveExactlyOneCreator) {
  testsupport::CTempFolder tmp;
  std::wstring name = UniqueName(L"race");
  std::vector<PROCESS_INFORMATION> racers;
  for (int i = 0; i < 20; ++i) {
    racers.push_back(StartHelper(L"mutex-race " + Quoted(win32::WideToUtf8(name)) + L" " + Quoted(tmp.Native("gate")) +
                                 L" " + Quoted(tmp.Native("result" + std::to_string(i)))));
    ASSERT_NE(racers.back().hProcess, nullptr);
  }
  { std::ofstream(tmp.Native("gate")) << "go"; }
  int created = 0, existed = 0;
  for (int i = 0; i < 20; ++i) {
    std::string result = WaitForFile(tmp.Native("result" + std::to_string(i)));
    created += result == "CREATED";
    existed += result == "EXISTS";
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(existed, 19);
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
  ASSERT_EQ(posix_spawn(&child, helper.c_str(), nullptr, nullptr, argv, environ), 0);
  CloseHandle(h);
  EXPECT_FALSE(NameExists(name));
  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(Mutex, NamesCannotWalkOutOfTheRuntimeFolder) {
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

// Without XDG_RUNTIME_DIR the folder is made in the temp folder. A TMPDIR that cannot hold
// it (missing, not a folder, or its name there open to others or another user's) gives way to
// the system temp folder, the folder of a process started without TMPDIR: a mutex made under
// the one is the mutex of the other, so two processes of the user never both create it.
TEST(RuntimeFolder, AnUnusableTempFolderGivesWayToTheFolderOfAProcessWithoutTmpdir) {
  struct Case {
    const char* name;
    const char* tmpdir;  // under the test's folder
    bool nameOpen;       // the name in it exists, open to others
    bool nameOthers;     // the name in it exists, another user's (root only)
  };
  const Case cases[] = {
      {"usable", "t", false, false},
      {"missing", "missing/t", false, false},
      {"a file", "file", false, false},
      {"name open to others", "t", true, false},
      {"name of another user", "t", false, true},
  };
  const std::string system = "/tmp/suite-runtime-" + std::to_string(geteuid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.nameOthers && geteuid() != 0) continue;  // making another user's folder needs root
    testsupport::CTempFolder tmp;
    mkdir(tmp.Native("t").c_str(), 0777);
    tmp.Write("file", "");
    const std::string tmpdir = tmp.Native(c.tmpdir);
    const std::string shared = tmpdir + "/suite-runtime-" + std::to_string(geteuid());
    if (c.nameOpen || c.nameOthers) {
      mkdir(shared.c_str(), c.nameOpen ? 0755 : 0700);
      if (c.nameOthers) {
        ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
      }
    }
    testsupport::CScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    const bool usable = std::string(c.name) == "usable";
    const std::string expected = usable ? shared : system;
    std::wstring name = UniqueName(L"runtime");
    HANDLE h = nullptr;
    {
      testsupport::CScopedEnv temp("TMPDIR", tmpdir);
      EXPECT_EQ(win32::RuntimeDirectory(), expected);
      h = CreateMutexW(nullptr, FALSE, name.c_str());
    }
    ASSERT_NE(h, nullptr);
    struct stat st;
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    if (!usable) {  // a process without TMPDIR finds the mutex there
      testsupport::CTempFolder out;
      testsupport::ChildOptions options;
      options.unsetEnvironment = {"TMPDIR", "XDG_RUNTIME_DIR"};
      testsupport::RunResult run = testsupport::RunProgram(
          HelperPath(), {"runtime-folder", out.Native("result"), win32::WideToUtf8(name)}, options);
      ASSERT_EQ(run.code, 0);
      EXPECT_EQ(ReadFile(out.Native("result")), system + "\nEXISTS 183\n");
    }
    CloseHandle(h);
  }
}

// The home folder stands in for a user whose names in both temp folders another user took
// first; with no home folder either, there is no private folder for named objects, and
// making one fails with ERROR_ACCESS_DENIED rather than seeming to succeed or to exist.
TEST(RuntimeFolder, WithBothTempNamesTakenTheHomeStandsInAndWithoutItNamedObjectsFail) {
  if (!testsupport::CUserOfNoAccount::Possible()) GTEST_SKIP() << "needs root and setpriv to run as another user";
  struct Case {
    const char* name;
    bool homeUsable;
  };
  for (const Case& c : {Case{"home usable", true}, Case{"no usable home", false}}) {
    SCOPED_TRACE(c.name);
    testsupport::CUserOfNoAccount user;
    ASSERT_TRUE(user.TakeTempRuntimeName());
    testsupport::CTempFolder tmp;
    user.Give(tmp.Native());
    mkdir(tmp.Native("t").c_str(), 0755);  // the name in TMPDIR is root's too
    mkdir(tmp.Native("t/suite-runtime-" + std::to_string(user.Uid())).c_str(), 0700);
    mkdir(tmp.Native("home").c_str(), 0700);
    user.Give(tmp.Native("home"));
    std::map<std::string, std::string> env = testsupport::CUserOfNoAccount::NoFolderVariables();
    env["TMPDIR"] = tmp.Native("t");
    if (c.homeUsable) env["HOME"] = tmp.Native("home");
    testsupport::ChildOptions options;
    options.environment = env;
    testsupport::RunResult run = testsupport::RunProgram(
        user.Setpriv(), user.Arguments(HelperPath(), {"runtime-folder", tmp.Native("result"), "platform-test home"}),
        options);
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string own = tmp.Native("home/.cache/suite-runtime");
    EXPECT_EQ(ReadFile(tmp.Native("result")), c.homeUsable ? own + "\nCREATED 0\n" : "\nFAILED 5\n");
    struct stat st {};
    if (c.homeUsable) {
      ASSERT_EQ(lstat(own.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_EQ(st.st_uid, user.Uid());
    }
  }
}

// A thread that ends while owning a mutex abandons it: the next waiter, here blocked in
// another thread, owns it with WAIT_ABANDONED; a later thread that may get the ended
// thread's id is not taken for the owner.
TEST(Mutex, OwnerThreadThatEndsHandsTheMutexToTheNextWaiterAsAbandoned) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    const std::wstring name = named ? UniqueName(L"abandoned") : L"";
    HANDLE h = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(h, nullptr);

    std::atomic<bool> owned{false}, waiting{false};
    DWORD taken = WAIT_FAILED;
    std::thread owner([&] {
      EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
      owned = true;
      testsupport::WaitUntil([&] { return waiting.load(); }, testsupport::kPatience, std::chrono::milliseconds(1));
      // Most likely blocked by now; a waiter that comes later finds the mutex abandoned all the same.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    testsupport::WaitUntil([&] { return owned.load(); }, testsupport::kPatience, std::chrono::milliseconds(1));
    std::thread waiter([&] {
      waiting = true;
      taken = WaitForSingleObject(h, 60000);
      EXPECT_TRUE(ReleaseMutex(h));
    });
    owner.join();
    waiter.join();
    EXPECT_EQ(taken, WAIT_ABANDONED);

    // Abandoned again, then a fresh thread (which may reuse the ended thread's id) asks.
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); }).join();
    DWORD fresh = WAIT_FAILED, second = WAIT_FAILED;
    std::thread([&] {
      fresh = WaitForSingleObject(h, 0);
      second = WaitForSingleObject(h, 0);  // now it owns it: recursion
      ReleaseMutex(h);
      ReleaseMutex(h);
    }).join();
    EXPECT_EQ(fresh, WAIT_ABANDONED);
    EXPECT_EQ(second, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // released properly: not abandoned
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
  }
}

}  // namespace
