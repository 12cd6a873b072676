// QLinkCore in a host program, one process per case: qlinkcore-bridge-host copied into a
// temporary installation with the skin of build/bin (its folder is APP), run on the offscreen
// platform. The host loads QLinkCore.dll by file name, binds the exports by name and prints
// what it sees as JSON lines.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/HostProgram.h"

using namespace testsupport;

namespace {

// Runs the bridge host once per case in a fresh installation, reads each parseable JSON line it
// prints into a CHostRun, and checks the fields of named steps. RunHost installs the host, copies
// the skin folders beside it and starts it on the offscreen platform. The start and run cases
// check results and Qt's debug texts, and the run cases are parameterised by expected result and
// last text. The dialog cases are repeated for each factory name, and their Run helper also
// requires balanced references and a loop result of 7.
const char kHost[] = "qlinkcore-bridge-host";

// One host process: its exit code (-1 until RunHost sets it), the lines that parsed as JSON, and
// the raw output that failing expectations print.
struct CHostRun {
  int code = -1;
  std::vector<Json::Value> lines;
  std::string output;

  // The line of a step; null when the host printed none.
  Json::Value Step(const std::string& name) const {
    // The first line with that step name wins; a missing step gives a null value, whose fields
    // read as false, 0 or empty, so expectations fail instead of crashing.
    for (const Json::Value& line : lines)
      if (line["step"].asString() == name) return line;
    return Json::Value();
  }
  // Qt's debug texts, in order; with `anyType` its warnings and the rest too.
  std::vector<std::string> Debug(bool anyType = false) const {
    std::vector<std::string> texts;
    // Step lines have no "qt" member, so only Qt's message lines pass this test.
    for (const Json::Value& line : lines)
      if (line.isMember("qt") && (anyType || line["type"].asString() == "debug"))
        texts.push_back(line["qt"].asString());
    return texts;
  }
};

CHostRun RunHost(const std::string& scenario, const std::string& factory = "test") {
  CProgramFolder folder;
  const std::string program = folder.Install(kHost, kHost);
  // Copied recursively so that the palette and the config path lookups find the skin in the
  // installation; std::filesystem::copy throws when a source folder is missing.
  for (const char* skin : {"config", "tradeConfig", "Qss", "res"})
    std::filesystem::copy(std::string(SUITE_BIN_DIR) + "/" + skin, folder.Native(skin),
                          std::filesystem::copy_options::recursive);
  // The output folder receives the show scenario's screenshot, and the installation's folder is
  // passed as the run's folder.
  RunResult run =
      RunProgram(program, {scenario, "--factory", factory, "--output", SUITE_TEST_BIN_DIR "/qlinkcore-output"},
                 HostOptions({{"QT_QPA_PLATFORM", "offscreen"}}, folder.Native()));
  CHostRun result;
  result.code = run.code;
  result.output = run.output;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::istringstream lines(run.output);
  std::string text;
  // A line that does not parse is skipped, so its step later reads as null.
  while (std::getline(lines, text)) {
    Json::Value value;
    std::string errors;
    if (reader->parse(text.data(), text.data() + text.size(), &value, &errors)) result.lines.push_back(value);
  }
  return result;
}

// The five dialog calls of the host (show, hide, find, modal, param) without a usable factory.
void ExpectNoFactoryResults(const Json::Value& calls, const CHostRun& run) {
  // Only the first expectation attaches the output, which is enough to see the whole run on
  // failure.
  EXPECT_FALSE(calls["show"].asBool()) << run.output;
  EXPECT_FALSE(calls["hide"].asBool());
  // 0 stands for no window handle and -1 for no modal run, matching the no-factory answers
  // declared in QLinkCore.h.
  EXPECT_EQ(calls["find"].asInt(), 0);
  EXPECT_EQ(calls["modal"].asInt(), -1);
  EXPECT_FALSE(calls["param"].asBool());
}

// ---- The application's start and run. ----

TEST(BridgeHostApp, InitTwiceMakesOneMfcApplicationAndAnswers0BothTimes) {
  CHostRun run = RunHost("init-twice");
  ASSERT_EQ(run.code, 0) << run.output;
  Json::Value line = run.Step("init-twice");
  EXPECT_EQ(line["first"].asInt(), 0);
  EXPECT_EQ(line["second"].asInt(), 0);
  EXPECT_TRUE(line["same"].asBool());
  EXPECT_TRUE(line["isMfcApp"].asBool());
  // The second call must report the existing application rather than make one, so exactly these
  // two texts appear in this order.
  EXPECT_EQ(run.Debug(),
            (std::vector<std::string>{"QMfcApp initialized successfully", "Qt application already exists"}));
}

TEST(BridgeHostApp, InitWithoutTheApplicationFailsAndAnExistingPlainApplicationServes) {
  CHostRun run = RunHost("init-null");
  ASSERT_EQ(run.code, 0) << run.output;
  Json::Value line = run.Step("init-null");
  // A null application gives -1, and the plain QApplication made first keeps serving, so it is not
  // a QMfcApp.
  EXPECT_EQ(line["null"].asInt(), -1);
  EXPECT_EQ(line["withApp"].asInt(), 0);
  EXPECT_TRUE(line["same"].asBool());
  EXPECT_FALSE(line["isMfcApp"].asBool());
  EXPECT_EQ(run.Debug(),
            (std::vector<std::string>{"Error: MFC application pointer is null", "Qt application already exists"}));
}

struct RunCase {
  const char* scenario;
  int result;
  // Only the last text is compared, since earlier debug texts come from initQtApp.
  const char* debug;  // the last debug text
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.scenario; }

class BridgeHostRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(BridgeHostRun, AnswersTheLoopsResultOrItsFailureCode) {
  const RunCase& c = GetParam();
  CHostRun run = RunHost(c.scenario);
  ASSERT_EQ(run.code, 0) << run.output;
  // RunNull prints its own step name, while every other run case prints "run".
  Json::Value line = run.Step(std::string(c.scenario) == "run-null" ? "run-null" : "run");
  EXPECT_EQ(line["result"].asInt(), c.result) << run.output;
  ASSERT_FALSE(run.Debug().empty()) << run.output;
  EXPECT_EQ(run.Debug().back(), c.debug);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeHostRun,
    ::testing::Values(RunCase{"run-quit-0", 7, "Qt event loop finished with result: 7"},  // ExitInstance's
                      RunCase{"run-quit-3", 3, "Qt event loop finished with result: 3"},
                      RunCase{"run-null", -1, "Error: MFC application pointer is null in runEventLoop"},
                      RunCase{"run-throw-std", -2, "Exception in runEventLoop: exit failed"},
                      RunCase{"run-throw-other", -3, "Unknown exception in runEventLoop"}),
    [](const ::testing::TestParamInfo<RunCase>& info) {
      // Test names cannot contain '-', so "run-quit-0" becomes "run_quit_0".
      std::string name = info.param.scenario;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

// ---- The dialogs, over each factory. ----

class BridgeHostDialogs : public ::testing::TestWithParam<std::string> {
 protected:
  // Runs the scenario; the references of the environment and the factory must be where they
  // were, and Qt's loop must have run to the host's quit.
  CHostRun Run(const std::string& scenario) {
    CHostRun run = RunHost(scenario, GetParam());
    EXPECT_EQ(run.code, 0) << run.output;
    Json::Value counts = run.Step("counts");
    // Every reference the bridge took during the scenario must have been released by its end.
    EXPECT_EQ(counts["envAfter"], counts["envBefore"]) << run.output;
    EXPECT_EQ(counts["factoryAfter"], counts["factoryBefore"]) << run.output;
    EXPECT_EQ(counts["addRefs"], counts["releases"]) << run.output;
    // The host quits the loop with 0, so runQtApp answers ExitInstance's 7.
    EXPECT_EQ(run.Step("run")["result"].asInt(), 7) << run.output;
    return run;
  }
};

TEST_P(BridgeHostDialogs, HideMakesTheDialogHiddenAndFindThenGivesItsWindow) {
  CHostRun run = Run("hide-find");
  Json::Value line = run.Step("hide");
  EXPECT_TRUE(line["result"].asBool()) << run.output;
  // hideQDialog made exactly one dialog and left it hidden.
  EXPECT_EQ(line["made"].asInt(), 1);
  EXPECT_FALSE(line["visible"].asBool());
  EXPECT_GT(line["handle"].asInt(), 0);
  EXPECT_TRUE(line["isWindow"].asBool());
  EXPECT_TRUE(line["sameDialog"].asBool());
  if (GetParam() == "test") {
    // Only the test factory counts its AddRef and Release calls, so the other factory gives no
    // numbers here.
    EXPECT_GT(run.Step("counts")["addRefs"].asInt(), 0);  // the bridge did take references
  }
}

TEST_P(BridgeHostDialogs, FindNeverMakesADialog) {
  CHostRun run = Run("find-unrequested");
  Json::Value line = run.Step("find");
  EXPECT_EQ(line["result"].asInt(), 0) << run.output;
  EXPECT_EQ(line["made"].asInt(), 0);
  EXPECT_FALSE(line["factoryHas"].asBool());
}

TEST_P(BridgeHostDialogs, ShowShowsTheOneDialogOfTypeAndWindowAndTypesOutsideGiveFalse) {
  CHostRun run = Run("show");
  Json::Value line = run.Step("show");
  EXPECT_TRUE(line["result"].asBool()) << run.output;
  EXPECT_TRUE(line["again"].asBool());
  EXPECT_TRUE(line["visible"].asBool());
  // Counts every dialog alive after two shows, so 1 means the second show reused the first dialog.
  EXPECT_EQ(line["made"].asInt(), 1);
  EXPECT_FALSE(line["outside"].asBool());
  EXPECT_FALSE(line["negative"].asBool());
  // An empty path means either no dialog was found or the grab could not be saved.
  ASSERT_FALSE(line["png"].asString().empty()) << run.output;
  EXPECT_TRUE(std::filesystem::exists(line["png"].asString()));
}

TEST_P(BridgeHostDialogs, ModalRunAnswersTheDialogsResultWithTheFrameDisabledMeanwhile) {
  CHostRun run = Run("modal");
  Json::Value line = run.Step("modal");
  EXPECT_EQ(line["outside"].asInt(), -1) << run.output;
  // 5 is the code the scenario's timer passes to done from inside the run.
  EXPECT_EQ(line["result"].asInt(), 5);
  EXPECT_TRUE(line["runningIsTheDialog"].asBool());
  EXPECT_FALSE(line["frameEnabledDuring"].asBool());
  EXPECT_TRUE(line["frameEnabledAfter"].asBool());
}

TEST_P(BridgeHostDialogs, ParameterReachesTheDialogWhichMayBeMadeForIt) {
  CHostRun run = Run("param");
  Json::Value line = run.Step("param");
  // No dialog exists before the call, so setQDialogParam itself must make one.
  EXPECT_EQ(line["made"].asInt(), 0) << run.output;
  EXPECT_TRUE(line["result"].asBool());
  EXPECT_EQ(line["madeAfter"].asInt(), 1);
  if (GetParam() == "test") {
    EXPECT_TRUE(line["sawParam"].asBool());
    EXPECT_FALSE(line["nullParam"].asBool());  // the dialog's own answer, passed on
  }
  EXPECT_FALSE(line["plainDialog"].asBool());  // type 0 is no QKWDialog
  EXPECT_FALSE(line["outside"].asBool());
}

TEST_P(BridgeHostDialogs, WithoutAUsableFactoryTheCallsGiveTheirNoFactoryResults) {
  CHostRun run = Run("no-factory");
  Json::Value line = run.Step("no-factory");
  for (const char* variant : {"none", "other", "throwing", "throwingOther"}) {
    SCOPED_TRACE(variant);
    ExpectNoFactoryResults(line[variant], run);
  }
  // The non-factory object is left with the environment's single reference, showing the bridge
  // released whatever it took.
  EXPECT_EQ(line["otherCount"].asInt(), 1);  // the environment's own reference only
  EXPECT_EQ(line["throwingCount"].asInt(), 1);
  EXPECT_EQ(line["throwingOtherCount"].asInt(), 1);
  // Qt's messages of every type are searched, not only debug texts.
  bool warned = false;
  for (const std::string& text : run.Debug(true))
    warned = warned || text == "showQDialog: the dialog threw: dialog failed";
  EXPECT_TRUE(warned) << run.output;
}

TEST_P(BridgeHostDialogs, AppKindFontFileAndSkinReachThePalette) {
  CHostRun run = Run("palette");
  Json::Value line = run.Step("palette");
  // setKWAppType(1) selects the tradeConfig folder for later path lookups.
  EXPECT_NE(line["configPath"].asString().find("/tradeConfig"), std::string::npos) << run.output;
  EXPECT_EQ(line["fontFamily"].asString(), "WenQuanYi Micro Hei Mono");  // palette_font_st.xml's
  // The palette starts at style 1; setPalette(false, 3) moves instance 0 to 3 and emits one skin
  // change.
  EXPECT_EQ(line["styleBefore"].asInt(), 1);
  EXPECT_EQ(line["styleAfter"].asInt(), 3);
  EXPECT_EQ(line["skinChanges"].asInt(), 1);
  // Only instance 0 was touched, so instance 1 must still not exist.
  EXPECT_FALSE(line["secondExists"].asBool());
}

TEST(BridgeHostDialogsWithoutEnvironment, GiveTheNoFactoryResults) {
  CHostRun run = RunHost("no-environment");
  ASSERT_EQ(run.code, 0) << run.output;
  Json::Value line = run.Step("no-environment");
  EXPECT_FALSE(line["environment"].asBool());
  ExpectNoFactoryResults(line["calls"], run);
}

// Later factories join this list.
INSTANTIATE_TEST_SUITE_P(Factories, BridgeHostDialogs, ::testing::Values(std::string("test"), std::string("qdlgforge")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
