// Processes as on Windows: command lines split by Windows rules without a shell, the
// application name taken as the program, snapshots that list a child by its image, exit
// codes, and handles that never signal a process id of 0 or below.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "test_support.h"

namespace {

using namespace testing_support;

// Runs the helper's record command with the given tail, waits up to a minute, closes both handles
// and returns what the helper wrote to out; "START FAILED" gives the comparison a readable value
// instead.
std::string RecordOf(const std::wstring& commandLineTail, const std::string& out) {
  PROCESS_INFORMATION pi = StartHelper(L"record " + Quoted(out) + L" " + commandLineTail);
  if (!pi.hProcess) return "START FAILED";
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ReadFile(out);
}

// The record's first line is the child's current folder, and children started without one are
// expected to be in this process's folder.
std::string CwdLine() { return std::filesystem::current_path().string() + "\n"; }

TEST(Process, CommandLineIsSplitByWindowsRulesNotByAShell) {
  struct Case {
    std::wstring tail;
    std::string args;  // one a line
  };
  const Case cases[] = {
      {L"a b\tc", "a\nb\nc\n"},
      {L"\"a b\" c", "a b\nc\n"},
      {L"a\"b c\"d", "ab cd\n"},
      {L"a\\\\b", "a\\\\b\n"},                  // backslashes not before a quote are literal
      {L"a\\\"b", "a\"b\n"},                    // \" is a literal quote
      {L"a\\\\\"b c\"", "a\\b c\n"},            // 2n backslashes + quote: n backslashes, quote opens
      {L"\"\"", "\n"},                          // an empty argument
      {L"\"say \"\"hi\"\"\"", "say \"hi\"\n"},  // two quotes inside quotes give one
      {L"$(touch x) `id` ; | > *", "$(touch\nx)\n`id`\n;\n|\n>\n*\n"},
  };
  testsupport::CTempFolder tmp;
  int i = 0;
  for (const auto& c : cases) {
    std::string out = tmp.Native("out" + std::to_string(i++));
    EXPECT_EQ(RecordOf(c.tail, out), CwdLine() + c.args) << win32::WideToUtf8(c.tail);
  }
  // Had a shell read the last case, $(touch x) would have made this file.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
}

// GetCommandLineW hands back what the process got: split again, each argument is as given.
TEST(Process, GetCommandLineGivesEveryArgumentBackWhenSplitByWindowsRules) {
  // Arguments that must be quoted or whose backslashes matter: empty, blanks, a tab, quotes and
  // trailing backslashes.
  const std::wstring arguments[] = {L"plain",      L"",       L"a b",    L"tab\there",
                                    L"say \"hi\"", L"a\\\"b", L"ends\\", L"two\\\\ \\"};
  for (const std::wstring& argument : arguments) {
    // Quoting and then splitting must give exactly two items: the program, and the argument
    // unchanged.
    std::vector<std::wstring> split = win32::SplitCommandLine(L"prog " + win32::QuoteCommandLineArgument(argument));
    ASSERT_EQ(split.size(), 2u) << win32::WideToUtf8(argument);
    EXPECT_EQ(split[1], argument);
  }
  std::vector<std::wstring> own = win32::SplitCommandLine(GetCommandLineW());
  ASSERT_FALSE(own.empty());
  EXPECT_NE(own[0].find(L"platform_win32_tests"), std::wstring::npos);
  // EXPECT_EQ on two pointers compares addresses, so both calls must return the same buffer.
  EXPECT_EQ(GetCommandLineW(), GetCommandLineW());  // one text for the process
}

TEST(Process, ProgramPathWithBlanksRunsThatProgramAndNoOther) {
  testsupport::CTempFolder tmp;
  std::filesystem::create_directory(tmp.Native("my dir"));
  std::string program = tmp.Native("my dir/client app.exe");
  std::filesystem::copy_file(HelperPath(), program);
  // A decoy where a launcher that guesses the program from prefixes of the path would look.
  std::string marker = tmp.Native("decoy-ran");
  std::string decoy = tmp.Native("my dir/client");
  // The decoy is a script that writes the marker, and the end of the test checks that the marker
  // never appears.
  std::ofstream(decoy) << "#!/bin/sh\necho ran > '" << marker << "'\n";
  chmod(decoy.c_str(), 0755);
  std::string out = tmp.Native("out");
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring wideProgram = win32::Utf8ToWide(program);

  // An application name is the program; the command line is only its arguments.
  std::wstring line = L"x record " + Quoted(out) + L" one";
  // x only fills the argv[0] slot, and the child gets tmp as its current folder.
  ASSERT_TRUE(CreateProcessW(wideProgram.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             win32::Utf8ToWide(tmp.Native()).c_str(), &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(ReadFile(out), tmp.Native() + "\none\n");  // the current folder given, then the arguments

  // Without one, a quoted first item is the program; an unquoted one ends at its blank.
  std::remove(out.c_str());
  // Quoted, the whole path with its blanks is the program.
  line = Quoted(program) + L" record " + Quoted(out) + L" two";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(ReadFile(out), CwdLine() + "two\n");

  // Unquoted, the first item ends at the blank in "my dir" and names a file that does not exist;
  // the call fails rather than trying longer prefixes such as the decoy.
  line = wideProgram + L" record " + Quoted(out);
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// A missing program, a missing current folder and a file that is not a program each fail with a
// different code.
TEST(Process, StartFailuresAreReported) {
  testsupport::CTempFolder tmp;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring helper = win32::Utf8ToWide(HelperPath());
  std::wstring missingFolder = win32::Utf8ToWide(tmp.Native("missing"));
  EXPECT_FALSE(CreateProcessW(missingFolder.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(
      CreateProcessW(helper.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, missingFolder.c_str(), &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // Created by ofstream, the file has no execute bit and no program in it.
  std::ofstream(tmp.Native("plain.exe")) << "not a program";
  std::wstring plain = win32::Utf8ToWide(tmp.Native("plain.exe"));
  EXPECT_FALSE(CreateProcessW(plain.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Process, ExitCodeIsStillActiveWhileRunningThenTheProgramsCode) {
  PROCESS_INFORMATION sleeper = StartHelper(L"sleep");
  ASSERT_NE(sleeper.hProcess, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(sleeper.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(sleeper.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(TerminateProcess(sleeper.hProcess, 42));
  // The thread handle also signals once the process has ended.
  EXPECT_EQ(WaitForSingleObject(sleeper.hThread, 60000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(sleeper.hProcess, &code));
  EXPECT_EQ(code, 42u);
  // An ended process cannot be terminated again (Windows: access denied).
  EXPECT_FALSE(TerminateProcess(sleeper.hProcess, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(sleeper.hThread);
  CloseHandle(sleeper.hProcess);

  PROCESS_INFORMATION exiting = StartHelper(L"exit 7");
  ASSERT_NE(exiting.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(exiting.hProcess, 60000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(exiting.hProcess, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(GetExitCodeProcess(exiting.hProcess, &code));  // still readable
  EXPECT_EQ(code, 7u);
  // The id is kept before the handles close, for the /proc check afterwards.
  pid_t pid = static_cast<pid_t>(exiting.dwProcessId);
  CloseHandle(exiting.hThread);
  CloseHandle(exiting.hProcess);
  // Closing the last handle reaps it: no zombie is left.
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
}

// Closing both handles neither ends nor forgets the child: it can still be opened by id, and once
// terminated it is reaped even though nothing waited on its first handles.
TEST(Process, ChildWhoseHandlesWereClosedIsReapedWhenItEnds) {
  PROCESS_INFORMATION child = StartHelper(L"sleep");
  ASSERT_NE(child.hProcess, nullptr);
  DWORD pid = child.dwProcessId;
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(TerminateProcess(h, 0));
  EXPECT_EQ(WaitForSingleObject(h, 60000), WAIT_OBJECT_0);
  CloseHandle(h);
  std::string proc = "/proc/" + std::to_string(pid);
  // Reaping may lag behind the wait, so /proc is polled every 5 ms for up to kPatience.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !std::filesystem::exists(proc); }, testsupport::kPatience,
                                     std::chrono::milliseconds(5)));
}

// The snapshot lists every process; the walk opens each one to read its image path and looks for
// the single child.
TEST(Process, SnapshotFindsAChildByImagePathAndItCanBeEnded) {
  testsupport::CTempFolder tmp;
  // A copy of the helper whose name has a blank, to be matched by its full image path.
  std::string program = tmp.Native("Client Prog.exe");
  std::filesystem::copy_file(HelperPath(), program);
  std::wstring wide = win32::Utf8ToWide(program);
  std::wstring line = L"x sleep";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(wide.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  int found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // Processes that cannot be opened with these rights are skipped, not counted.
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
    if (!h) continue;
    WCHAR path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameExW(h, nullptr, path, MAX_PATH);
    CloseHandle(h);
    // The copy's path lies in this test's own temp folder, so only the child matches and found
    // should reach exactly 1.
    if (n == 0 || wide != path) continue;
    ++found;
    EXPECT_EQ(entry.th32ProcessID, pi.dwProcessId);
    EXPECT_EQ(entry.th32ParentProcessID, GetCurrentProcessId());
    // szExeFile holds just the file name, blank included.
    EXPECT_STREQ(entry.szExeFile, L"Client Prog.exe");
    HANDLE killer = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    ASSERT_NE(killer, nullptr);
    // The child is ended through a second handle, and pi.hProcess below still sees it end.
    EXPECT_TRUE(TerminateProcess(killer, 5));
    CloseHandle(killer);
  }
  // The loop stopped because the list ran out, not because of an error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseHandle(snapshot);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(Process, ImagePathIsCutToTheBufferAsWindowsDoes) {
  WCHAR full[MAX_PATH];
  ASSERT_GT(GetModuleFileNameExW(GetCurrentProcess(), nullptr, full, MAX_PATH), 5u);
  std::wstring path = full;
  WCHAR small[5];
  // A 5-character buffer takes 4 characters and the terminator, and the return is 4.
  EXPECT_EQ(GetModuleFileNameExW(GetCurrentProcess(), nullptr, small, 5), 4u);
  EXPECT_EQ(std::wstring(small), path.substr(0, 4));

  HANDLE self = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  DWORD size = static_cast<DWORD>(path.size());  // no room for the terminator
  EXPECT_FALSE(QueryFullProcessImageNameW(self, 0, full, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  size = MAX_PATH;
  EXPECT_TRUE(QueryFullProcessImageNameW(self, 0, full, &size));
  // On success, size is the length without the terminator.
  EXPECT_EQ(size, path.size());
  EXPECT_EQ(std::wstring(full), path);
  // The handle was opened without the rights GetModuleFileNameExW needs.
  EXPECT_EQ(GetModuleFileNameExW(self, nullptr, full, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(self);
}

TEST(Process, IdsOfZeroOrBelowAreNeverOpenedOrSignalled) {
  // Were any of these signalled as a process id, this test's own process group would die.
  for (DWORD id : {0u, 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
    // As a signed pid_t these ids are 0, -1, the most negative value and -2, which kill would take
    // as a process group or as every process.
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, id), nullptr) << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_FALSE(TerminateProcess(nullptr, 0));
  // Passes INVALID_HANDLE_VALUE, or nullptr when that value equals the current process's
  // pseudo-handle, so the call can never aim at this process.
  EXPECT_FALSE(TerminateProcess(INVALID_HANDLE_VALUE == GetCurrentProcess() ? nullptr : INVALID_HANDLE_VALUE, 0));
}

}  // namespace
