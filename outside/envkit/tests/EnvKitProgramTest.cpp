// The environment started as a shell starts it, in a real program run from a program folder
// of the test's own: EnvKit.dll loaded through ModuleKit, its settings from EnvKit.ini, and
// CTradeManager starting the recording ferrowin.exe beside it.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testsupport/HostProgram.h"
#include "testsupport/WaitUntil.h"

using namespace testsupport;

namespace {

// Lays out an installation in the test's program folder: the host program under `sub` with the
// given file name, and EnvKit.dll copied beside it, where ModuleKit loads it from the program
// folder.
class CEnvInstallation : public CProgramFolder {
 public:
  explicit CEnvInstallation(const std::string& sub = "client", const std::string& program = "orbapp.exe") : m_sub(sub) {
    m_program = Install("envkit_host", sub + "/" + program);
    CopyIn(std::string(SUITE_BIN_DIR) + "/EnvKit.dll", sub + "/EnvKit.dll");
  }
  // An empty name gives the client folder itself.
  std::string Client(const std::string& name = "") const { return Native(m_sub + (name.empty() ? "" : "/" + name)); }
  const std::string& Program() const { return m_program; }
  // Parent folders are created and an existing file is overwritten, so a test may place the same
  // name twice.
  void CopyIn(const std::string& from, const std::string& asName) const {
    std::filesystem::create_directories(std::filesystem::path(Native(asName)).parent_path());
    std::filesystem::copy_file(from, Native(asName), std::filesystem::copy_options::overwrite_existing);
  }
  // Installs the recording double under any name, including as KwTrade.exe.
  void Ferrowin(const std::string& asName) const { CopyIn(std::string(OUTSIDE_DOUBLES_DIR) + "/ferrowin.exe", asName); }
  // The host's step lines, by step name (the last of each name). The host and the programs it
  // starts note their calls in one file of the test's.
  std::map<std::string, Json::Value> Run(const std::vector<std::string>& steps,
                                         std::map<std::string, std::string> env = {},
                                         const std::string& workingFolder = "", pid_t* pid = nullptr) const {
    // Set on every run, replacing any caller value, so the host and the programs it starts all
    // append to this folder's calls.jsonl.
    env["OUTSIDE_CALL_LOG"] = Native("calls.jsonl");
    // Without a working folder, the host runs from the installation root rather than from its own
    // client folder.
    CRunningProgram running(m_program, steps, env, workingFolder.empty() ? Native() : workingFolder);
    if (pid) *pid = running.Pid();
    // A nonzero exit, such as 2 for an unknown step, fails the test and shows the host's output.
    EXPECT_EQ(running.Wait(), 0) << running.Output();
    std::map<std::string, Json::Value> lines;
    std::istringstream text(running.Output());
    std::string line;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    while (std::getline(text, line)) {
      Json::Value value;
      // Non-JSON lines and lines without "step" are dropped. A later line with the same step name
      // replaces an earlier one.
      if (reader->parse(line.data(), line.data() + line.size(), &value, nullptr) && value.isMember("step"))
        lines[value["step"].asString()] = value;
    }
    return lines;
  }
  std::vector<Json::Value> Calls(const std::string& call) const {
    return CallsNamed(ReadJsonLines(Native("calls.jsonl")), call);
  }
  // Waits (generously) for the records of a call to reach `count`.
  std::vector<Json::Value> WaitForCalls(const std::string& call, size_t count) const {
    std::vector<Json::Value> calls;
    // `calls` holds the last read even when the wait times out, so callers still check its size.
    testsupport::WaitUntil([&] { return (calls = Calls(call)).size() >= count; });
    return calls;
  }

 private:
  std::string m_sub;
  std::string m_program;
};

TEST(EnvKitModule, TheRootLoadedByModuleKitBuildsTheEnvironmentTheProgramLinksAndKeepsTheLoader) {
  CEnvInstallation folder;
  auto lines = folder.Run({"root", "members", "uninit"});
  EXPECT_EQ(lines["root"]["added"].asInt(), 1);
  EXPECT_EQ(lines["root"]["found"].asInt(), 1);
  EXPECT_EQ(lines["root"]["init"].asInt(), 1);
  EXPECT_TRUE(lines["root"]["environment"].asBool());  // one environment: the loaded file is the linked one
  EXPECT_TRUE(lines["members"]["configOperator"].asBool());
  EXPECT_TRUE(lines["members"]["palettes"].asBool());
  EXPECT_FALSE(lines["uninit"]["environment"].asBool());
  // The root kept the loader past the shell's release: it ended (calling EnvKit's Release)
  // only with the environment.
  auto records = ReadJsonLines(folder.Native("calls.jsonl"));
  std::vector<std::string> order;
  for (const Json::Value& record : records) {
    std::string call = record["call"].asString();
    // Keeps only the uninit record and EnvKit's own Release, so the order shows the loader ended
    // after the environment.
    if (call == "CGlobalEnv::UninitGlobalEnv" || (call == "Release" && record["library"] == "EnvKit"))
      order.push_back(call);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"CGlobalEnv::UninitGlobalEnv", "Release"}));
}

TEST(EnvKitSettings, EnvKitIniOfTheConfigurationFolderShapesTheEnvironment) {
  struct Case {
    const char* name;
    const char* file;  // relative to the program folder; nullptr: none
    const char* contents;
    const char* config;  // the configuration type set first
    int init;
    std::vector<int> bars;
    int startHidden;
    bool hookGate;
    bool configOperator;
  };
  // The bar kinds the factory makes with no Bars setting. The host tries kinds 1 to 8.
  const std::vector<int> all{1, 2, 3, 5, 7};
  // clang-format off
  const Case cases[] = {
      {"no file", nullptr, "", "0", 1, all, 0, true, true},
      {"init 0", "config/EnvKit.ini", "[EnvKit]\nInitResult=0\n", "0", 0, {}, 0, false, false},
      {"some bars, flags", "config/EnvKit.ini",
       "[EnvKit]\r\nBars=3, 1\r\nStartHidden=1\r\nInputHookGate=0\r\nConfigOperator=0\r\n", "0", 1, {1, 3}, 1, false,
       false},
      {"no bars", "config/EnvKit.ini", "[EnvKit]\nBars=\n", "0", 1, {}, 0, true, true},
      {"unreadable values keep defaults", "config/EnvKit.ini", "[EnvKit]\nBars=1,x\nStartHidden=yes\nInitResult=2\n",
       "0", 1, all, 0, true, true},
      {"trade configuration", "tradeConfig/EnvKit.ini", "[EnvKit]\nBars=1,3\nStartHidden=1\n", "1", 1, {1, 3}, 1,
       true, true},
      {"quote file, trade configuration", "config/EnvKit.ini", "[EnvKit]\nInitResult=0\n", "1", 1, all, 0, true,
       true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEnvInstallation folder;
    if (c.file) folder.Put(std::string("client/") + c.file, c.contents);
    // The config step comes first because root reads the settings during init.
    auto lines = folder.Run({std::string("config:") + c.config, "root", "members", "bars"});
    EXPECT_EQ(lines["root"]["init"].asInt(), c.init);
    EXPECT_EQ(lines["members"]["environment"].asBool(), c.init == 1);
    // With init 0 there is no environment, so its bars and members are not checked.
    if (c.init != 1) continue;
    std::vector<int> bars;
    for (const Json::Value& kind : lines["bars"]["kinds"]) bars.push_back(kind.asInt());
    EXPECT_EQ(bars, c.bars);
    EXPECT_EQ(lines["members"]["startHidden"].asInt(), c.startHidden);
    EXPECT_EQ(lines["members"]["hookGate"].asBool(), c.hookGate);
    EXPECT_EQ(lines["members"]["configOperator"].asBool(), c.configOperator);
  }
}

TEST(EnvKitSettings, BusinessProcessorHandlesTheListedMessagesAndTheTitleFollowsTheInstallation) {
  CEnvInstallation folder;
  // Values may be hex or decimal: 1024 is 0x400, so 5 and 0x400 are handled and 6 is not.
  folder.Put("client/config/EnvKit.ini", "[EnvKit]\nHandledMessages=0x5, 1024\n");
  auto lines = folder.Run({"root", "handled:5", "handled:0x400", "handled:6", "members"});
  // The steps are root, handled and members.
  EXPECT_EQ(lines.size(), 3u);  // one line per step name: the last handled: is 6
  EXPECT_FALSE(lines["handled"]["handled"].asBool());
  // Only the two listed messages leave a record; message 6 leaves none.
  auto handled = folder.Calls("IBusinessProcessor::ProcessMessage");
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0]["args"]["message"].asInt(), 5);
  EXPECT_EQ(handled[1]["args"]["message"].asInt(), 0x400);
  EXPECT_EQ(lines["members"]["title"].asString(), "青川终端");

  CEnvInstallation tradeOnly;  // TRADE_BIN_FILE empty: the trade client's title
  tradeOnly.Put("client/config/liveupdatecfg.ini", "[LIVEUPDATE_CFG]\r\nBIN_FILE=dealhost.exe\r\nTRADE_BIN_FILE=\r\n");
  EXPECT_EQ(tradeOnly.Run({"root", "members"})["members"]["title"].asString(), "青川证券交易");
}

// A folder name with non-ASCII characters and blanks, and a program name with a blank, test how
// the path and name reach ferrowin.
TEST(TradeManager, CreatUpdateExeStartsTheProgramFoldersFerrowinBesideThisClient) {
  CEnvInstallation folder("客户端 with blanks", "my client.exe");
  folder.Ferrowin("客户端 with blanks/ferrowin.exe");
  pid_t host = 0;
  // The working folder is the root, not the client folder, so ferrowin must be found beside the
  // program. await:start keeps the host alive until ferrowin notes its start, so it still sees the
  // host as its parent.
  auto lines = folder.Run({"update:1", "await:start"}, {}, folder.Native(), &host);
  EXPECT_EQ(lines["update"]["result"].asInt(), 1);
  auto starts = folder.WaitForCalls("start", 1);
  ASSERT_EQ(starts.size(), 1u);
  const Json::Value& args = starts[0]["args"];
  ASSERT_EQ(args["argv"].size(), 2u);
  EXPECT_EQ(args["argv"][0].asString(), folder.Client("ferrowin.exe"));
  // For example, host pid 4321 gives "/parentpid:4321;/parentexename:my client.exe;", with the
  // program's file name only.
  EXPECT_EQ(args["argv"][1].asString(), "/parentpid:" + std::to_string(host) + ";/parentexename:my client.exe;");
  EXPECT_EQ(args["parentPid"].asInt(), host);
  EXPECT_EQ(args["workingFolder"].asString(), folder.Client());
  auto noted = folder.Calls("CTradeManager::CreatUpdateExe");
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0]["args"]["mode"].asInt(), 1);
  EXPECT_TRUE(noted[0]["args"]["started"].asBool());
}

// The copies in work and on PATH are not beside the client program, so the update returns 0.
TEST(TradeManager, AFerrowinOnlyOnThePathOrInTheWorkingFolderIsNotStarted) {
  CEnvInstallation folder;
  folder.Ferrowin("work/ferrowin.exe");
  folder.Ferrowin("bin/ferrowin.exe");
  std::string path = folder.Native("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  auto lines = folder.Run({"update:0"}, {{"PATH", path}}, folder.Native("work"));
  EXPECT_EQ(lines["update"]["result"].asInt(), 0);
  // Waits 300 ms for any start record and expects none.
  EXPECT_FALSE(
      testsupport::WaitUntil([&] { return !CallsNamed(ReadJsonLines(folder.Native("calls.jsonl")), "start").empty(); },
                             std::chrono::milliseconds(300)));
  auto records = ReadJsonLines(folder.Native("calls.jsonl"));
  auto noted = CallsNamed(records, "CTradeManager::CreatUpdateExe");
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_FALSE(noted[0]["args"]["started"].asBool());
  EXPECT_EQ(noted[0]["args"]["mode"].asInt(), 0);
}

TEST(TradeManager, CreateKWCExeStartsKwTradeInItsFolderWhenPresent) {
  CEnvInstallation folder;
  // With no KwTrade.exe present, the call returns 0 and starts nothing.
  EXPECT_EQ(folder.Run({"kwc:1"})["kwc"]["result"].asInt(), 0);
  folder.Ferrowin("client/KwTrade/KwTrade.exe");
  EXPECT_EQ(folder.Run({"kwc:0"})["kwc"]["result"].asInt(), 1);
  auto starts = folder.WaitForCalls("start", 1);
  ASSERT_EQ(starts.size(), 1u);
  // KwTrade is started with its path alone and its own folder as the working folder.
  EXPECT_EQ(starts[0]["args"]["argv"].size(), 1u);
  EXPECT_EQ(starts[0]["args"]["workingFolder"].asString(), folder.Client("KwTrade"));
  auto noted = folder.Calls("CTradeManager::CreateKWCExe");
  // One record per run: the first notes it was absent, the second notes the flag from kwc:0.
  ASSERT_EQ(noted.size(), 2u);
  EXPECT_FALSE(noted[0]["args"]["present"].asBool());
  EXPECT_FALSE(noted[1]["args"]["flag"].asBool());
}

}  // namespace
