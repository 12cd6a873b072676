// The checks' parts in the test process: ending the shell's own browser sub-processes, and
// the repair check over the client file list.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "InstallationChecks.h"
#include "platform/win32.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

pid_t Spawn(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// A pid the shell prints: the first line of a command's output.
pid_t PidFromShell(const std::string& command, FILE** keep) {
  FILE* out = popen(command.c_str(), "r");
  char line[64] = {};
  if (!out || !std::fgets(line, sizeof(line), out)) return -1;
  *keep = out;
  return static_cast<pid_t>(std::atol(line));
}

TEST(ShellKill, OnlyDirectChildrenWithTheNameEndWhateverTheLetterCase) {
  testsupport::CTempFolder folder;
  for (const char* name : {"KWWeb.exe", "kwweb.EXE", "other.exe"}) fs::copy_file("/bin/sleep", folder.Native(name));
  pid_t named = Spawn(folder.Native("KWWeb.exe"), {"60"});
  pid_t otherCase = Spawn(folder.Native("kwweb.EXE"), {"60"});
  pid_t other = Spawn(folder.Native("other.exe"), {"60"});
  FILE* grandParent = nullptr;
  FILE* orphanShell = nullptr;
  pid_t grandchild = PidFromShell("'" + folder.Native("KWWeb.exe") + "' 60 & echo $!; wait", &grandParent);
  pid_t notChild = PidFromShell("'" + folder.Native("KWWeb.exe") + "' 60 >/dev/null 2>&1 & echo $!", &orphanShell);
  pclose(orphanShell);  // the shell ends; its KWWeb.exe lives on as nobody's child of ours
  for (pid_t pid : {named, otherCase, other, grandchild, notChild}) ASSERT_GT(pid, 0);
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    wchar_t image[MAX_PATH];
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, named);
    bool ready = process && GetModuleFileNameExW(process, nullptr, image, MAX_PATH) &&
                 std::wstring(image).find(L"KWWeb.exe") != std::wstring::npos;
    if (process) CloseHandle(process);
    return ready;
  }));

  KillChildProcessesByName(0, L"KWWeb.exe");  // nothing happens
  KillChildProcessesByName(getpid(), L"");
  EXPECT_TRUE(testsupport::ProcessAlive(named));
  KillChildProcessesByName(getpid(), L"KWWeb.exe");

  int status = 0;
  EXPECT_EQ(waitpid(named, &status, 0), named);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(waitpid(otherCase, &status, 0), otherCase);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(testsupport::ProcessAlive(other));
  EXPECT_TRUE(testsupport::ProcessAlive(grandchild));
  EXPECT_TRUE(testsupport::ProcessAlive(notChild));
  for (pid_t pid : {other, grandchild, notChild}) kill(pid, SIGKILL);
  waitpid(other, &status, 0);
  pclose(grandParent);
}

// The list is read from the working folder; its entries are files of the program folder,
// where MiscKit also writes finfo.txt. Each test runs in a copy of the program folder of its
// own: the tests of this program and of others run side by side, and one's finfo.txt must
// never stand for another's (SetUp and TearDown act in the copy only).
class ShellRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::InProgramCopy()) return;
    char cwd[4096];
    m_cwd = getcwd(cwd, sizeof(cwd)) ? cwd : "";
    ASSERT_EQ(chdir(m_list.Native().c_str()), 0);
    m_sub = "repair-" + std::to_string(getpid());
    fs::create_directories(m_folder + "/" + m_sub);
    std::ofstream(m_folder + "/" + m_sub + "/a.txt") << "a";
    fs::remove(m_folder + "/finfo.txt");
  }
  void TearDown() override {
    if (!testsupport::InProgramCopy()) return;
    if (!m_cwd.empty()) (void)chdir(m_cwd.c_str());
    fs::remove_all(m_folder + "/" + m_sub);
  }
  std::string Finfo() const { return testsupport::ReadFile(m_folder + "/finfo.txt"); }

  const std::string m_folder = testsupport::ProgramCopyFolder();
  testsupport::CTempFolder m_list;
  std::string m_cwd;
  std::string m_sub;
};

TEST_F(ShellRepair, TheListIsReadByTheUpdatersRulesAndFinfoListsItsEntries) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  const std::string a = m_sub + "\\a.txt";
  struct Case {
    const char* name;
    std::string list;
    int repair;
  } cases[] = {
      {"CR LF", a + "\r\n" + a + "\r\n", 0},
      {"empty line", "\r\n" + a + "\r\n\r\n", 0},
      {"empty list", "", 0},
      {"data lines passed over", a + "\r\nData\\quotes.db\r\nKwTrade\\KwTrade.exe\r\nx\\day.dat\r\n", 0},
      {"a missing file", a + "\r\n" + m_sub + "\\gone.txt\r\n", 1},
      {"a 5000-byte line", a + "\r\n" + std::string(5000, 'x') + "\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_list.Write("orb7_filelist.lst", c.list);
    fs::remove(m_folder + "/finfo.txt");
    EXPECT_EQ(IsNeedRepair(SHELL_ORBAPP), c.repair);
    ASSERT_TRUE(fs::exists(m_folder + "/finfo.txt"));
    // An entry is the program folder, "\" and the listed path, without its line end.
    std::string finfo = Finfo();
    if (!c.list.empty()) {
      EXPECT_NE(finfo.find(m_sub + "\\a.txt\t"), std::string::npos) << finfo;
    }
    EXPECT_EQ(finfo.find('\r'), std::string::npos);
  }
}

TEST_F(ShellRepair, AListThatCannotBeOpenedNeedsRepair) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  EXPECT_EQ(IsNeedRepair(SHELL_DEALHOST), 1);
  EXPECT_FALSE(fs::exists(m_folder + "/finfo.txt"));
}

}  // namespace
