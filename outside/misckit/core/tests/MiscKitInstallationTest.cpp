// MiscKit's calls that read the installation and the user's records, made by a program run
// from a program folder of its own (misckit_host), on real files.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <json/reader.h>

#include <filesystem>
#include <regex>

#include "testsupport/HostProgram.h"
#include "testsupport/Files.h"

using namespace testsupport;

namespace {

// A program folder with the host installed as orbapp.exe and the user's state inside it.
class CInstallation : public CProgramFolder {
 public:
  // The host is installed as orbapp.exe, so ProgramKey and the program path are those of that name
  // in this folder.
  CInstallation() { m_program = Install("misckit_host", "orbapp.exe"); }
  const std::string& Program() const { return m_program; }
  // Points the user's state into this folder's "user" subfolder, so each CInstallation starts with
  // no records.
  std::map<std::string, std::string> Environment() const { return {{"MISCKIT_USER_DIR", Native("user")}}; }
  // Runs one command; its answer.
  Json::Value Run(const std::vector<std::string>& args, std::map<std::string, std::string> extra = {},
                  const std::string& program = "", const std::string& workingFolder = "") const {
    // std::map::insert keeps a key that is already present, so extra cannot replace
    // MISCKIT_USER_DIR.
    std::map<std::string, std::string> environment = Environment();
    environment.insert(extra.begin(), extra.end());
    // With an empty program the installed orbapp.exe runs; a path runs another installed copy,
    // such as dealhost.exe.
    RunResult run = RunProgram(program.empty() ? m_program : program, args, HostOptions(environment, workingFolder));
    // A nonzero exit, such as 2 for an unknown command, fails the test, and the output is still
    // parsed.
    EXPECT_EQ(run.code, 0) << run.output;
    Json::Value answer;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(run.output.data(), run.output.data() + run.output.size(), &answer, &errors))
        << run.output;
    return answer;
  }
  std::vector<Json::Value> Calls(const std::string& call) const {
    // Every call record written by the runs in this folder, narrowed to those with the given name.
    return CallsNamed(ReadJsonLines(Native("Logs/outside-calls.jsonl")), call);
  }
  bool Logged(const std::string& text) const {
    // A plain substring search of the runtime log, where LogLine's text appears.
    return testsupport::ReadFile(Native("Logs/Runtime.log")).find(text) != std::string::npos;
  }

 private:
  std::string m_program;
};

}  // namespace

// Each case runs the files command in a fresh folder, with or without orb7_filelist.lst.
TEST(MiscKitInstallation, ClientFileListCases) {
  struct Case {
    const char* name;
    const char* list;  // nullptr: no list at all
    std::vector<std::string> files;
    const char* missing;  // the path the message names, relative to the folder; nullptr: legal
  };
  // clang-format off
  const Case cases[] = {
      {"no list", nullptr, {}, "\\orb7_filelist.lst"},
      {"empty list", "", {}, nullptr},
      {"folders and data files the client does not own", "KwTrade\\KwTrade.exe\r\ndata\\quote.db\r\nhist\\DAY.DAT\r\n",
       {}, nullptr},
      {"data folder written with a forward slash must exist", "Data/quote.db\r\n", {}, "\\Data/quote.db"},
      {"a bare .dat line and a .dat line with a trailing blank", ".dat\n  cache\\k.dat \n", {}, nullptr},
      {"blank lines, padding, LF endings, a byte-order mark, other letter case",
       "\xEF\xBB\xBF\r\n  orbapp.exe \n\n\tRES\\Skin.XML\t\r\n", {"res/skin.xml"}, nullptr},
      {"two missing files: the first is named", "orbapp.exe\r\nsub\\gone.dll\r\nother.dll\r\n", {},
       "\\sub\\gone.dll"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A fresh folder per case, so no file or list from an earlier case is seen.
    CInstallation install;
    if (c.list) install.Put("orb7_filelist.lst", c.list);
    for (const std::string& file : c.files) install.Put(file, "x");
    Json::Value answer = install.Run({"files"});
    if (c.missing) {
      // The expected message joins the text, the folder's native path and the missing entry as
      // written in the list. "Data/quote.db" therefore keeps its forward slash.
      std::string message = "客户端缺少文件:" + install.Native() + c.missing;
      EXPECT_EQ(answer["legal"].asInt(), 0) << c.name;
      EXPECT_EQ(answer["message"].asString(), message) << c.name;
      // The same message must also be in the log, after "[MiscKit] " and ending in a newline.
      EXPECT_TRUE(install.Logged("[MiscKit] " + message + "\n")) << c.name;
    } else {
      // legal is read as an integer, so any nonzero value passes.
      EXPECT_NE(answer["legal"].asInt(), 0) << c.name;
      EXPECT_EQ(answer["message"].asString(), "") << c.name;
    }
  }
}

// Each case puts files into a fresh installation, runs one command and compares one key of the
// answer.
TEST(MiscKitInstallation, ClearDataNoticeAndRemoteConfigurationFromTheInstallation) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> command;
    const char* key;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {"notice: its first line", {{"config/ClearDataNotice.txt", "\xEF\xBB\xBF请清理行情数据\r\nsecond line\r\n"}},
       {"notice"}, "message", "请清理行情数据"},
      {"no notice: the message the caller passed in is cleared", {}, {"notice"}, "message", ""},
      {"a notice that is not UTF-8 gives none", {{"config/ClearDataNotice.txt", "\xD6\xD0\xCE\xC4\n"}}, {"notice"},
       "message", ""},
      {"remote address of the quotes client",
       {{"config/RemoteConfig.ini", "[BugTrapRemoteConfig]\r\nurl=http://crash.example/q\r\n"},
        {"tradeConfig/RemoteConfig.ini", "[BugTrapRemoteConfig]\r\nurl=http://crash.example/t\r\n"}},
       {"remote", "0"}, "url", "http://crash.example/q"},
      {"remote address of the trade client",
       {{"config/RemoteConfig.ini", "[BugTrapRemoteConfig]\r\nurl=http://crash.example/q\r\n"},
        {"tradeConfig/RemoteConfig.ini", "[BugTrapRemoteConfig]\r\nurl=http://crash.example/t\r\n"}},
       {"remote", "1"}, "url", "http://crash.example/t"},
      {"no remote address keeps the default", {{"config/RemoteConfig.ini", "[Other]\r\nurl=x\r\n"}}, {"remote", "0"},
       "url", "http://default.example/"},
      {"trade-only installation", {{"config/liveupdatecfg.ini", "[LIVEUPDATE_CFG]\r\nBIN_FILE=dealhost.exe\r\n"}},
       {"tradeapp"}, "tradeAppType", "0"},
      {"installation with both clients",
       {{"config/liveupdatecfg.ini", "[LIVEUPDATE_CFG]\r\nBIN_FILE=orbapp.exe\r\nTRADE_BIN_FILE=dealhost.exe\r\n"}},
       {"tradeapp"}, "tradeAppType", "1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    CInstallation install;
    for (const auto& [name, bytes] : c.files) install.Put(name, bytes);
    Json::Value answer = install.Run(c.command);
    EXPECT_EQ(answer[c.key].asString(), c.expected) << c.name;
  }
  // A separate run checks that an undecodable notice is also logged, not only answered as empty.
  CInstallation broken;
  broken.Put("config/ClearDataNotice.txt", "\xD6\xD0\n");
  broken.Run({"notice"});
  EXPECT_TRUE(broken.Logged("ClearDataNotice.txt is not UTF-8 text"));
}

TEST(MiscKitInstallation, TodaysCrashesCountStartsWithoutAnEnd) {
  CInstallation install;
  // A start followed by a clean end leaves one start counted: this run's own.
  EXPECT_EQ(install.Run({"start", "end"})["crashes"].asInt(), 1);

  // A run that is killed leaves its start without an end.
  {
    // The "wait" run prints its answer and then pauses. SIGKILL ends it without ProcessEndRecord,
    // so its start key stays in the file.
    CRunningProgram killed(install.Program(), {"start", "wait"}, install.Environment());
    std::string line = killed.ReadLine();
    EXPECT_NE(line.find("\"crashes\":1"), std::string::npos) << line;
    kill(killed.Pid(), SIGKILL);
    killed.Wait();
  }
  // A start of an earlier day no longer counts.
  std::string records = install.Native("user/ProcessRecords.ini");
  std::string text = testsupport::ReadFile(records);
  std::smatch section;
  // The section header is the 32 lowercase hex digits of ProgramKey's MD5.
  ASSERT_TRUE(std::regex_search(text, section, std::regex(R"(\[[0-9a-f]{32}\])"))) << text;
  // Puts a key dated 19990101 just after the header, standing for a start from an earlier day.
  text.insert(section.position(0) + section.length(0), "\r\n19990101-120000.000-1=old");
  install.Put("user/ProcessRecords.ini", text);

  // The killed run's key plus this run's key give 2; the 1999 key is deleted while counting.
  EXPECT_EQ(install.Run({"start", "end"})["crashes"].asInt(), 2);  // the killed run and this one
  // Still 2: the run before ended cleanly and removed its own key, and the killed run's key
  // remains.
  EXPECT_EQ(install.Run({"start", "end"})["crashes"].asInt(), 2);
  // The earlier-day key must have been removed from the file.
  EXPECT_EQ(testsupport::ReadFile(records).find("19990101"), std::string::npos);
  // Three runs ended with "end"; the killed run wrote no end record.
  EXPECT_EQ(install.Calls("ProcessEndRecord").size(), 3u);

  // Another program keeps its own count.
  std::string other = install.Install("misckit_host", "trade/dealhost.exe");
  // A different program path gives a different ProgramKey section, so its count starts again at 1.
  EXPECT_EQ(install.Run({"start", "end"}, {}, other)["crashes"].asInt(), 1);
}

TEST(MiscKitInstallation, AFileNamedLikeALoadedSystemLibraryBesideTheProgramIsReported) {
  CInstallation install;
  // A file whose name matches no library the host has loaded is not reported.
  install.Put("libunrelated.so.9", "x");
  Json::Value clean = install.Run({"dll"});
  EXPECT_TRUE(clean["legal"].asBool());
  EXPECT_EQ(clean["path"].asString(), "");

  // libc.so.6 is loaded by the host, so a file of that name beside the program is reported with
  // its full path.
  install.Put("libc.so.6", "not the C library");
  Json::Value planted = install.Run({"dll"});
  EXPECT_FALSE(planted["legal"].asBool());
  EXPECT_EQ(planted["path"].asString(), install.Native("libc.so.6"));
  EXPECT_TRUE(install.Logged("named like a system library: " + install.Native("libc.so.6")));
}

TEST(MiscKitInstallation, WriteRightIsAProbeFileInTheProgramFolder) {
  CInstallation install;
  // The folder starts writable for this user.
  EXPECT_TRUE(install.Run({"right"})["writable"].asBool());
  std::vector<Json::Value> calls = install.Calls("UserRightComFunc::ShowRightTipIFNeed");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["args"]["product"].asString(), "青川终端");
  // No probe file may be left in the program folder after the check.
  for (const auto& entry : std::filesystem::directory_iterator(install.Native()))
    EXPECT_EQ(entry.path().filename().string().find(".write-probe"), std::string::npos);

  // Root is exempt from the permission bits, so the read-only case cannot fail for it.
  if (geteuid() == 0) return;  // root writes anywhere
  // 0555 takes away the write right on the program folder.
  chmod(install.Native().c_str(), 0555);
  // For this run the call log is written to user/calls.jsonl.
  EXPECT_FALSE(install.Run({"right"}, {{"OUTSIDE_CALL_LOG", install.Native("user/calls.jsonl")}})["writable"].asBool());
  // Gives the write right back after the read-only run.
  chmod(install.Native().c_str(), 0755);
}

TEST(MiscKitInstallation, ProcessCostConfigurationAndCheck) {
  struct Case {
    const char* name;
    const char* ini;  // nullptr: no file
    bool configured;
    int minutes;
  };
  // minutes stays at the host's -1 whenever the answer is false, because CheckCostConfigExist
  // leaves it untouched.
  const Case cases[] = {
      {"no file", nullptr, false, -1},
      {"five minutes", "[ProcessCost]\r\nCheckMinutes=5\r\n", true, 5},
      {"zero", "[ProcessCost]\r\nCheckMinutes=0\r\n", false, -1},
      {"not a number", "[ProcessCost]\r\nCheckMinutes=5min\r\n", false, -1},
      {"beyond a timer's range", "[ProcessCost]\r\nCheckMinutes=99999999\r\n", false, -1},
  };
  for (const Case& c : cases) {
    CInstallation install;
    if (c.ini) install.Put("config/ProcessCost.ini", c.ini);
    Json::Value answer = install.Run({"cost"});
    EXPECT_EQ(answer["configured"].asBool(), c.configured) << c.name;
    EXPECT_EQ(answer["minutes"].asInt(), c.minutes) << c.name;
    // Each host run checks its own process once, whether or not a check interval is configured.
    std::vector<Json::Value> checks = install.Calls("ProcessCostInfo::IsExeCostInfoLegal");
    ASSERT_EQ(checks.size(), 1u) << c.name;
    EXPECT_TRUE(checks[0]["args"]["legal"].asBool()) << c.name;
    // 7 is the window value the host passes; it must reach the record unchanged.
    EXPECT_EQ(checks[0]["args"]["window"].asInt(), 7);
    // The host's own process has at least one thread and some resident memory, so both figures
    // must have been read.
    EXPECT_GE(checks[0]["args"]["threads"].asInt(), 1);
    EXPECT_GT(checks[0]["args"]["memoryKB"].asInt(), 0);
  }
  CInstallation install;
  // CheckMinutes=x is logged as not a number. MaxHandles=1 is exceeded by any process with more
  // than one open file, and MaxThreads=1000 is not, so only "handles" is listed.
  install.Put("config/ProcessCost.ini", "[ProcessCost]\r\nCheckMinutes=x\r\nMaxHandles=1\r\nMaxThreads=1000\r\n");
  install.Run({"cost"});
  EXPECT_TRUE(install.Logged("CheckMinutes is not a number of minutes: x"));
  std::vector<Json::Value> checks = install.Calls("ProcessCostInfo::IsExeCostInfoLegal");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_FALSE(checks[0]["args"]["legal"].asBool());
  ASSERT_EQ(checks[0]["args"]["exceeded"].size(), 1u);
  EXPECT_EQ(checks[0]["args"]["exceeded"][0].asString(), "handles");
  EXPECT_TRUE(install.Logged("is over its cost limits"));
}

TEST(MiscKitInstallation, TheQtLayerIsBoundFromTheProgramFolderOnly) {
  // Holds the QLinkCore.dll variants used here, one folder for each variant name.
  const std::string doubles = MISCKIT_DOUBLES_DIR;
  struct Case {
    const char* name;
    const char* variant;  // the QLinkCore.dll in the program folder; nullptr: none
    bool allowed;
    bool installed;
    int run;
    const char* outcome;
    const char* calls;  // what the library in the program folder saw
  };
  // In "without-init", installQtApp fails with "no export", yet runQtApp still binds its own
  // export and returns 7 from the library.
  const Case cases[] = {
      {"QLinkCore beside the program", "full", true, true, 7, "called", "initQtApp runQtApp "},
      {"QLinkCore without initQtApp", "without-init", true, false, 7, "no export", "runQtApp "},
      {"no QLinkCore in the program folder", nullptr, true, false, -1, "no library", ""},
      {"the Qt layer not allowed", "full", false, false, -1, "not allowed", ""},
  };
  for (const Case& c : cases) {
    CInstallation install;
    if (c.variant)
      std::filesystem::copy_file(doubles + "/" + c.variant + "/QLinkCore.dll", install.Native("QLinkCore.dll"));
    // Same-named libraries on the library search path and in the working folder.
    std::filesystem::create_directories(install.Native("decoy"));
    // A full copy sits in decoy, which is both on LD_LIBRARY_PATH and the working folder. It must
    // never be the one that answers.
    std::filesystem::copy_file(doubles + "/full/QLinkCore.dll", install.Native("decoy/QLinkCore.dll"));
    std::string log = install.Native("qlinkcore-calls.txt");
    // QLINKCORE_DOUBLE_LOG tells the library where to log the calls it receives.
    Json::Value answer = install.Run({"qt", c.allowed ? "1" : "0"},
                                     {{"QLINKCORE_DOUBLE_LOG", log}, {"LD_LIBRARY_PATH", install.Native("decoy")}}, "",
                                     install.Native("decoy"));
    EXPECT_EQ(answer["installed"].asBool(), c.installed) << c.name;
    EXPECT_EQ(answer["run"].asInt(), c.run) << c.name;

    std::string seen;
    std::istringstream lines(testsupport::ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
      // Every logged call must name the program folder's QLinkCore.dll as its source.
      EXPECT_NE(line.find("app=set from=" + install.Native("QLinkCore.dll")), std::string::npos) << c.name << line;
      // The first word of each line is the export that was called; the words are joined and
      // compared with the case's calls.
      seen += line.substr(0, line.find(' ')) + " ";
    }
    EXPECT_EQ(seen, c.calls) << c.name;

    std::vector<Json::Value> installs = install.Calls("QBridgeInterface::installQtApp");
    ASSERT_EQ(installs.size(), 1u) << c.name;
    EXPECT_EQ(installs[0]["args"]["outcome"].asString(), c.outcome) << c.name;
    // setQtModuleState is recorded once per run, with the flag the case passed.
    ASSERT_EQ(install.Calls("QBridgeInterface::setQtModuleState").size(), 1u);
    EXPECT_EQ(install.Calls("QBridgeInterface::setQtModuleState")[0]["args"]["allowed"].asBool(), c.allowed);
  }
}
