// The core choice run by a client program in temporary installations: the last user's
// workspace and the limit read there, this machine's number kept in the shared INI file,
// and the decision, with real processes and real file locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "browser/loader/CoreChoice.h"
#include "browser/loader/tests/LoaderTestSupport.h"
#include "platform/win32.h"

using namespace loader_testing;
using testsupport::CRunningProgram;
using testsupport::HostOptions;
using testsupport::RunProgram;

namespace {

// The host program is copied into each test's folder under the name a case chooses.
const char kHost[] = "browser_choice_host";

// The smallest commonConfig text that yields the given limit under the key the loader reads.
std::string SwitchFile(int limit) {
  return "{\"keyValueConfig\":{\"switches\":[{\"key\":\"NotXPSysUseNewCef\",\"value\":" + std::to_string(limit) +
         "}]}}";
}

// True when any line contains the given text anywhere.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The INI's SwitchRatio as the file holds it.
std::wstring StoredNumber(const CProgramFolder& installation) {
  // The empty default means a missing file, section or key reads as "". Values are cut at 63
  // characters.
  wchar_t value[64] = {};
  GetPrivateProfileStringW(L"CefSettings", L"SwitchRatio", L"", value, 64,
                           installation.Wide("config/NewCefLocalConfig.ini").c_str());
  return value;
}

// "Now nSysSwitch: <n>， First Read, Limit SwitchRatio: <limit> ": the number a start used.
std::vector<int> NumbersUsed(const std::vector<std::string>& lines) {
  // One entry per decision: a run that decides two limits logs, and so returns, the number twice.
  std::vector<int> numbers;
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (Like(line, "[KWBrowserLoader] Now nSysSwitch: #， First Read, Limit SwitchRatio: # ", &found))
      numbers.push_back(std::stoi(found[0]));
  return numbers;
}

// The numbers a start drew and wrote.
std::vector<int> NumbersWritten(const std::vector<std::string>& lines) {
  // Only write lines whose value does not begin with '-' are counted.
  std::vector<int> numbers;
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (Like(line,
             "[ProcessSafeFileIO] [SafeFileIO] Successful to write, FilePath: *NewCefLocalConfig.ini, "
             "Section:CefSettings, Key: SwitchRatio, Value: #",
             &found) &&
        found[0][0] != '-')  // plain digits only
      numbers.push_back(std::stoi(found[0]));
  return numbers;
}

// Holds a lock on a file of the installation, as another client process would.
class CHeldLock {
 public:
  // Opens only an existing file and locks its whole range. LockFileEx is called without the
  // fail-immediately flag, so it waits for a conflicting lock. m_locked stays false if either the
  // open or the lock fails.
  CHeldLock(const std::wstring& path, bool exclusive) {
    m_file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED at{};
    m_locked = m_file != INVALID_HANDLE_VALUE &&
               LockFileEx(m_file, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at);
  }
  ~CHeldLock() {
    Release();
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  }
  bool Locked() const { return m_locked; }
  // Can be called more than once. It unlocks the same full range the constructor locked, so the
  // destructor's call after an explicit Release does nothing.
  void Release() {
    if (!m_locked) return;
    OVERLAPPED at{};
    UnlockFileEx(m_file, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at);
    m_locked = false;
  }

 private:
  HANDLE m_file = INVALID_HANDLE_VALUE;
  bool m_locked = false;
};

// One installation layout, with the workspace and limit the host must print and the log text that
// must or must not appear.
struct WorkspaceCase {
  const char* name;
  std::map<std::string, std::string> files;
  std::string host;       // where the program sits in the installation
  bool trade;             // the trade-only layout
  std::string workspace;  // below the installation, "" for none
  int limit;
  std::vector<std::string> logged;     // parts of lines that must be in the log
  std::vector<std::string> notLogged;  // and parts that must not
};

TEST(CoreChoice, TheLimitComesFromTheLastUsersWorkspace) {
  // The path runs from the last user's name to that user's userrightcfg.ini, whose pathname picks
  // a section of path.ini. That section's workspace folder holds commonConfig.view.txt, which
  // gives the limit.
  const std::string lastUser = "[config]\r\nname=alice\r\n";
  const std::string rights = "[config]\r\npathname=pro\r\n";
  const std::string paths =
      "[pro]\r\nworkspace=config\\Template\\pro\r\n[g]\r\nworkspace=ws\\guest\r\n"
      "[default]\r\nworkspace=ws\\default\r\n";
  // 300 characters, long enough to fill the buffer a value is read into.
  const std::string longValue(300, 'w');
  // clang-format off
  const WorkspaceCase cases[] = {
      {"normal",
       {{"config/User/lastuser.ini", lastUser},
        {"config/User/alice/userrightcfg.ini", rights},
        {"config/Template/path.ini", paths},
        {"config/Template/pro/commonConfig.view.txt", SwitchFile(37)}},
       "orbapp.exe", false, "config/Template/pro", 37,
       {"[KWBrowserLoader] [QueryLastUserRightDirPath] Cur Dir is: "}, {"Failed"}},
      {"\"Config\" on disk meets the \"config\" asked for",
       {{"Config/User/lastuser.ini", lastUser},
        {"Config/User/alice/userrightcfg.ini", rights},
        {"Config/Template/path.ini", paths},
        {"Config/Template/pro/commonConfig.view.txt", SwitchFile(37)}},
       "orbapp.exe", false, "config/Template/pro", 37, {}, {"Failed"}},
      {"a program in NewCefEngine uses the program folder",
       {{"config/User/lastuser.ini", lastUser},
        {"config/User/alice/userrightcfg.ini", rights},
        {"config/Template/path.ini", paths},
        {"config/Template/pro/commonConfig.view.txt", SwitchFile(5)}},
       "NewCefEngine/orbapp.exe", false, "config/Template/pro", 5, {"/NewCefEngine, Fixed Cur Dir is: "}, {"Failed"}},
      {"trade-only: tradeConfig, no user file read",
       {{"tradeConfig/commonConfig.view.txt", SwitchFile(42)}}, "orbapp.exe", true, "tradeConfig", 42,
       {"[QueryLastUserRightDirPath] Now is In TradeOnly Dir: "}, {"lastUser.ini", "path.ini"}},
      {"no lastuser.ini: guest",
       {{"config/User/guest/userrightcfg.ini", "[config]\r\npathname=g\r\n"},
        {"config/Template/path.ini", paths},
        {"ws/guest/commonConfig.view.txt", SwitchFile(11)}},
       "orbapp.exe", false, "ws/guest", 11, {}, {"Failed"}},
      {"no userrightcfg.ini: default",
       {{"config/User/lastuser.ini", "[config]\r\nname=bob\r\n"}, {"config/Template/path.ini", paths}},
       "orbapp.exe", false, "ws/default", 100,
       {"[QueryLastUserRightDirPath] Failed to get userrightcfg.ini, Error code: ",
        "[GetRemoteRatioValue] Failed to get "},
       {}},
      {"no user folder at all",
       {{"config/Template/path.ini", paths}}, "orbapp.exe", false, "ws/default", 100,
       {"[QueryLastUserRightDirPath] Failed to get lastUser.ini: "}, {}},
      {"no section for the scheme: config\\Template\\free",
       {{"config/Template/path.ini", "[other]\r\nworkspace=x\r\n"},
        {"config/Template/free/commonConfig.view.txt", SwitchFile(64)}},
       "orbapp.exe", false, "config/Template/free", 64, {}, {}},
      {"no path.ini: no workspace, limit 100",
       {{"config/User/lastuser.ini", lastUser}, {"config/User/alice/userrightcfg.ini", rights}}, "orbapp.exe", false, "",
       100,
       {"[QueryLastUserRightDirPath] Failed to get path.ini, Error code: ",
        "[GetRemoteRatioValue] strCurUserRightDir is Empty。Decide to Use DefauleSwitchRatio."},
       {}},
      {"a workspace that fills its buffer is no path",
       {{"config/Template/path.ini", "[default]\r\nworkspace=" + longValue + "\r\n"}}, "orbapp.exe", false, "", 100,
       {"fills its buffer, not used as a path."}, {}},
      {"a user name that fills its buffer is no path",
       {{"config/User/lastuser.ini", "[config]\r\nname=" + longValue + "\r\n"}, {"config/Template/path.ini", paths}},
       "orbapp.exe", false, "ws/default", 100, {"fills its buffer, not used as a path."}, {"userrightcfg.ini"}},
      {"an unparsable switch file",
       {{"config/Template/path.ini", paths}, {"ws/default/commonConfig.view.txt", "{\"keyValueConfig\":[]}"}},
       "orbapp.exe", false, "ws/default", 100, {"[GetRemoteRatioValue] Failed to parse "}, {}},
  };
  // clang-format on
  for (const WorkspaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    CProgramFolder installation;
    for (const auto& [name, bytes] : c.files) installation.Put(name, bytes);
    // Install returns the full path of the host copied to c.host inside the installation.
    const std::string host = installation.Install(kHost, c.host);
    std::vector<std::string> args{"workspace"};
    if (c.trade) args.push_back("trade");
    // The working folder is the installation root, where the config folders sit.
    auto run = RunProgram(host, args, HostOptions({}, installation.Native()));
    ASSERT_EQ(run.code, 0);
    // For no workspace, the host prints nothing after "workspace=".
    const std::string expected = c.workspace.empty() ? "" : installation.Native(c.workspace);
    EXPECT_EQ(run.output, "workspace=" + expected + "\nlimit=" + std::to_string(c.limit) + "\n");
    // The log sits in the host's own folder, so a host installed under NewCefEngine logs there.
    const std::vector<std::string> lines =
        LogLines(installation, c.host.find('/') == std::string::npos ? "" : "NewCefEngine");
    for (const std::string& part : c.logged) EXPECT_TRUE(Contains(lines, part)) << part;
    for (const std::string& part : c.notLogged) EXPECT_FALSE(Contains(lines, part)) << part;
  }
}

TEST(CoreChoice, AnExclusiveLockOnTheSwitchFileGivesTheLimit100) {
  CProgramFolder installation;
  installation.Put("config/Template/path.ini", "[default]\r\nworkspace=ws\r\n");
  installation.Put("ws/commonConfig.view.txt", SwitchFile(37));
  const std::string host = installation.Install(kHost, "orbapp.exe");
  // A writer's exclusive lock is held for the whole first run.
  CHeldLock writer(installation.Wide("ws/commonConfig.view.txt"), true);
  ASSERT_TRUE(writer.Locked());

  auto run = RunProgram(host, {"workspace"}, HostOptions({}, installation.Native()));
  // The workspace is still found, but reading the locked switch file fails and the limit falls
  // back to 100.
  EXPECT_EQ(run.output, "workspace=" + installation.Native("ws") + "\nlimit=100\n");
  const std::vector<std::string> lines = LogLines(installation);
  EXPECT_TRUE(Contains(lines, "[ProcessSafeFileIO] [SafeFileIO] Failed to LockFileEx."));
  // 33 is the Win32 lock-violation error.
  EXPECT_TRUE(Contains(lines, "[KWBrowserLoader] [GetRemoteRatioValue] Failed to read " + installation.Native("ws") +
                                  "\\commonConfig.view.txt, Error code: 33"));

  writer.Release();  // a shared lock of another reader does not stand in the way
  // With only a shared lock held, the switch file reads and the limit 37 comes through.
  CHeldLock reader(installation.Wide("ws/commonConfig.view.txt"), false);
  EXPECT_EQ(RunProgram(host, {"workspace"}, HostOptions({}, installation.Native())).output,
            "workspace=" + installation.Native("ws") + "\nlimit=37\n");
}

TEST(CoreChoice, TheMachinesNumberAgainstTheLimitDecides) {
  struct {
    const char* stored;
    std::vector<std::string> limits;
    std::string expected;
  } cases[] = {
      {"37", {"37", "36", "0", "-1", "100"}, "1 0 0 0 1"},
      {"x", {"0", "-1", "100"}, "1 0 1"},  // no number reads as 0
      {"37abc", {"37", "36"}, "1 0"},      // the leading number counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    CProgramFolder installation;
    // A number already in the INI, so no start draws one.
    installation.Put("config/NewCefLocalConfig.ini", std::string("[CefSettings]\r\nSwitchRatio=") + c.stored + "\r\n");
    const std::string host = installation.Install(kHost, "orbapp.exe");
    std::vector<std::string> args{"decide"};
    args.insert(args.end(), c.limits.begin(), c.limits.end());
    auto run = RunProgram(host, args, HostOptions({}, installation.Native()));
    std::string decided;
    for (const std::string& limit : c.limits) {
      size_t at = run.output.find("decide " + limit + " ");
      ASSERT_NE(at, std::string::npos) << limit;
      // The answer sits after "decide ", the limit and a space, which is 8 plus the limit's
      // length. For "37" that is the character at at+10.
      decided += (decided.empty() ? "" : " ") + run.output.substr(at + 8 + limit.size(), 1);
    }
    EXPECT_EQ(decided, c.expected);
    // Even unreadable "x" stays as written and is not replaced by a drawn number.
    EXPECT_EQ(StoredNumber(installation), win32::Utf8ToWide(c.stored)) << "a stored number is never drawn again";
    EXPECT_TRUE(NumbersWritten(LogLines(installation)).empty());
  }
}

TEST(CoreChoice, AMissingIniIsCreatedWithANumberThatTheNextStartReadsAgain) {
  CProgramFolder installation;
  // The config folder exists but holds no INI, so the first start must create it. NewCefEngine is
  // the second start's working folder.
  std::filesystem::create_directories(installation.Native("config"));
  std::filesystem::create_directories(installation.Native("NewCefEngine"));
  const std::string host = installation.Install(kHost, "orbapp.exe");

  // The limits 100 and 0 give fixed answers whatever number is drawn in 1..100.
  auto first = RunProgram(host, {"decide", "100", "0"}, HostOptions({}, installation.Native()));
  EXPECT_EQ(first.output, "decide 100 1\ndecide 0 0\n");
  const std::wstring stored = StoredNumber(installation);
  const int number = _wtoi(stored.c_str());
  ASSERT_GE(number, 1);
  ASSERT_LE(number, 100);
  std::vector<std::string> lines = LogLines(installation);
  EXPECT_EQ(NumbersWritten(lines), std::vector<int>{number});
  // One draw, and both decisions of the run used that same number.
  EXPECT_EQ(NumbersUsed(lines), (std::vector<int>{number, number}));

  // The next start, from the NewCefEngine folder, reads the same number from the program folder.
  const std::string limits[] = {std::to_string(number), std::to_string(number - 1)};
  auto second =
      RunProgram(host, {"decide", limits[0], limits[1]}, HostOptions({}, installation.Native("NewCefEngine")));
  // The limits equal to the number and one below it give 1 and 0, proving the second start used
  // the stored number.
  EXPECT_EQ(second.output, "decide " + limits[0] + " 1\ndecide " + limits[1] + " 0\n");
  lines = LogLines(installation);
  // The logs accumulate, so the earlier single write is still the only one and the used list grows
  // to four entries.
  EXPECT_EQ(NumbersWritten(lines), std::vector<int>{number});
  EXPECT_EQ(NumbersUsed(lines), (std::vector<int>{number, number, number, number}));
  EXPECT_EQ(StoredNumber(installation), stored);
}

TEST(CoreChoice, AnIniThatCannotBeOpenedGivesTheOlderCoreAndNoNumber) {
  CProgramFolder installation;  // no config folder
  const std::string host = installation.Install(kHost, "orbapp.exe");
  // Without a readable INI even limit 100 gives the older core.
  EXPECT_EQ(RunProgram(host, {"decide", "100"}, HostOptions({}, installation.Native())).output, "decide 100 0\n");
  const std::vector<std::string> lines = LogLines(installation);
  EXPECT_TRUE(Contains(lines, "[ShowUseNewCoreBySwitchRatio] Failed to read "));
  EXPECT_TRUE(NumbersWritten(lines).empty());
  // The start creates no folder for the INI.
  EXPECT_FALSE(installation.Exists("config"));
}

TEST(CoreChoice, EightStartsAtOnceOnAnEmptyIniLeaveOneNumberAndEachUsesTheNumberItReadBack) {
  CProgramFolder installation;
  // The INI exists but is empty, so every start finds no number.
  installation.Put("config/NewCefLocalConfig.ini", "");
  std::vector<std::unique_ptr<CProgramFolder>> programs;
  std::vector<std::unique_ptr<CRunningProgram>> running;
  for (int i = 0; i < 8; ++i) {
    // Each start has its own program folder, keeping its log separate, while all share the
    // installation as working folder and so the same INI.
    programs.push_back(std::make_unique<CProgramFolder>());
    const std::string host = programs.back()->Install(kHost, "orbapp.exe");
    running.push_back(std::make_unique<CRunningProgram>(host, std::vector<std::string>{"decide", "50"},
                                                        std::map<std::string, std::string>{}, installation.Native()));
  }
  std::set<int> written;
  std::vector<std::pair<int, std::string>> used;  // the number each start used, and its answer
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(running[i]->Wait(), 0);
    const std::vector<std::string> lines = LogLines(*programs[i]);
    for (int n : NumbersWritten(lines)) written.insert(n);
    const std::vector<int> numbers = NumbersUsed(lines);
    // Each start decided exactly once.
    ASSERT_EQ(numbers.size(), 1u) << "start " << i;
    used.emplace_back(numbers[0], running[i]->Output());
  }
  const std::string file = installation.Read("config/NewCefLocalConfig.ini");
  // find equals rfind only when SwitchRatio appears once in the file.
  EXPECT_EQ(file.find("SwitchRatio"), file.rfind("SwitchRatio")) << file;
  const int stored = _wtoi(StoredNumber(installation).c_str());
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(written.count(stored)) << "the file holds a number some start drew";
  bool someUsedTheStoredNumber = false;
  for (const auto& [number, answer] : used) {
    // Whatever number a start used was drawn by one of the starts, and its answer agrees with that
    // number against 50.
    EXPECT_TRUE(written.count(number)) << number;
    EXPECT_EQ(answer, std::string("decide 50 ") + (number <= 50 ? "1" : "0") + "\n");
    someUsedTheStoredNumber |= number == stored;
  }
  EXPECT_TRUE(someUsedTheStoredNumber);
}

TEST(CoreChoice, AStoredNumberOutlastsAStartWhileAnotherProcessHoldsTheIniExclusively) {
  CProgramFolder installation;
  installation.Put("config/NewCefLocalConfig.ini", "[CefSettings]\r\nSwitchRatio=37\r\n");
  const std::string host = installation.Install(kHost, "orbapp.exe");
  // Polls the log for the line a start writes when it finds the INI locked.
  const auto readWhileBusy = [&] { return Contains(LogLines(installation), "NewCefLocalConfig.ini is busy"); };

  {  // Held for a moment: the start reads again and uses the stored number.
    CHeldLock holder(installation.Wide("config/NewCefLocalConfig.ini"), true);
    ASSERT_TRUE(holder.Locked());
    CRunningProgram start(host, {"decide", "50"}, {}, installation.Native());
    // The lock is released only after the start has seen it busy at least once, so the retry path
    // is exercised.
    ASSERT_TRUE(WaitUntil(readWhileBusy));
    holder.Release();
    EXPECT_EQ(start.Wait(), 0);
    // The stored 37 is at or below 50, so the answer is 1.
    EXPECT_EQ(start.Output(), "decide 50 1\n");
  }
  std::vector<std::string> lines = LogLines(installation);
  const std::string attempts = std::to_string(kwloader::kBusyRetry.attempts);
  // The first failed read is logged as attempt 1 of the configured count.
  EXPECT_TRUE(Contains(lines, "NewCefLocalConfig.ini is busy, Error code: 33, read 1 of " + attempts + "."));
  EXPECT_EQ(NumbersUsed(lines), std::vector<int>{37});

  {  // Held throughout: no number is read, none drawn, the stored one stays.
    CHeldLock holder(installation.Wide("config/NewCefLocalConfig.ini"), true);
    CRunningProgram start(host, {"decide", "50"}, {}, installation.Native());
    EXPECT_EQ(start.Wait(30), 0);  // a start that wrote would wait on the lock for good
    // All attempts fail, so no number is read and the answer is the older core.
    EXPECT_EQ(start.Output(), "decide 50 0\n");
  }
  lines = LogLines(installation);
  EXPECT_TRUE(Contains(lines, "read " + attempts + " of " + attempts + "."));
  EXPECT_TRUE(Contains(lines, "[ShowUseNewCoreBySwitchRatio] Failed to read "));
  EXPECT_TRUE(NumbersWritten(lines).empty());
  // No start wrote, so the file keeps 37.
  EXPECT_EQ(StoredNumber(installation), L"37");
}

}  // namespace
