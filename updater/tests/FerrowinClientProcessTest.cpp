// Finding and ending client processes by image path.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cwctype>

#include "testsupport/SampleInstallation.h"
#include "ClientProcess.h"
#include "FerrowinFixture.h"

using namespace ferrowintest;

namespace {

// Converts a path to a wide string by way of its UTF-8 form.
std::wstring Wide(const fs::path& path) { return win32::Utf8ToWide(path.string()); }

// Upper-cases each character with towupper, so the tests can pass an image path whose letter case
// differs from the real one.
std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

TEST(FerrowinClientProcess, EndsEveryCopyOfAnImageWhateverTheLetterCase) {
  testsupport::CTempFolder temp;
  CSampleInstall install(temp / "Inst");
  CProcess first(install / "orbapp.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
  CProcess second(install / "orbapp.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
  CProcess trade(install / "dealhost.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
  // Waits until the installation lists three pids as started, so the image lookups below see live
  // processes.
  ASSERT_TRUE(WaitUntil([&] { return install.ClientPids("started").size() == 3; }));

  const std::wstring image = GetProcessImagePath(static_cast<DWORD>(first.Pid()));
  // Compared ignoring case, since only the file named, not its spelling, is checked.
  EXPECT_EQ(_wcsicmp(image.c_str(), Wide(install / "orbapp.exe").c_str()), 0) << win32::WideToUtf8(image);
  EXPECT_TRUE(IsProcessRunning(Upper(image)));
  // The upper-cased path must still match both copies of orbapp.exe, while dealhost.exe, a
  // different image, keeps running.
  KillProcessByPath(Upper(image));
  EXPECT_TRUE(WaitUntil([&] { return !first.Running() && !second.Running(); }));
  EXPECT_TRUE(trade.Running());
  EXPECT_FALSE(IsProcessRunning(image));
  // Pid 0 gives no image path, and neither 0 nor -1 can be ended.
  EXPECT_TRUE(GetProcessImagePath(0).empty());
  EXPECT_FALSE(EndProcessById(0));
  EXPECT_FALSE(EndProcessById(-1));
}

TEST(FerrowinClientProcess, EndsOnlyChildrenOfTheNamedImage) {
  testsupport::CTempFolder temp;
  CSampleInstall install(temp / "inst");
  // The copy is the same program under another name, so the two children differ only by image
  // name.
  fs::copy_file(install / "orbapp.exe", install / "KWWeb.exe");
  CProcess browser(install / "KWWeb.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
  CProcess other(install / "orbapp.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_TRUE(WaitUntil([&] { return install.ClientPids("started").size() == 2; }));
  // The mixed-case name checks that matching children by image ignores letter case.
  KillChildProcesses(GetCurrentProcessId(), L"kwweb.EXE");
  EXPECT_TRUE(WaitUntil([&] { return !browser.Running(); }));
  EXPECT_TRUE(other.Running());
}

// Run with raised rights, ending by path must still spare another user's processes.
TEST(FerrowinClientProcess, NeverEndsAnotherUsersProcess) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  testsupport::CTempFolder temp;
  fs::permissions(temp.Path(), fs::perms::all, fs::perm_options::add);
  fs::path program = temp / "orbapp.exe";
  fs::copy_file(testsupport::SampleClientPath(), program);
  fs::permissions(program, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  pid_t pid = fork();
  if (pid == 0) {
    // The group is set first, because after giving up root the process could no longer change its
    // group; exit codes 3 and 4 tell a failed switch from a failed exec.
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("XDG_RUNTIME_DIR");  // the other user has a runtime folder of its own
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(4);
  }
  ASSERT_GT(pid, 0);
  // Until the child has started the program it is still this (root) test process.
  const fs::path exe = fs::path("/proc") / std::to_string(pid) / "exe";
  // Ending by path now would target the root process, so the test waits until the exe link names
  // the program.
  ASSERT_TRUE(WaitUntil([&] {
    std::error_code error;
    return fs::read_symlink(exe, error) == program;
  }));
  KillProcessByPath(Wide(program));
  EXPECT_FALSE(EndProcessById(pid));
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child has not ended.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the other user's process still runs";
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

}  // namespace
