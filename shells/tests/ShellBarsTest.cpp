// The quotes shell as a user meets it: the real orbapp in the sample installation (version 3,
// as the update leaves it, with its skin, browser engine and market-data settings), a testbed
// server serving its home page and the data-centre report API, and the probe's pointer on the
// environment's bars. Each case runs offscreen and on an X server of its own (Xvfb): the caption
// bar's buttons, drag and double click; "首页" and "股票PK" with a key in the PK dialog that the
// frame's pre-translation routes; the close button's exit road. Pictures of the frame go to
// build/tests/shells-output/<platform>/.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "EnvKit.h"
#include "ShellTestSupport.h"
#include "shells/tests/ShellProbeMessages.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/Files.h"
#include "testsupport/SampleInstallation.h"
#include "testsupport/WaitUntil.h"
#include "testsupport/Xvfb.h"

using namespace shelltest;
namespace fs = std::filesystem;
using testsupport::SampleClients;

namespace {

// The sample layout's stand-in address of the server, which each test replaces by its own.
const char kLayoutServer[] = "http://127.0.0.1:9";
const char kSoftwareSceneGraphLine[] =
    "no OpenGL context can be made: the browser's views draw with the software scene graph";

void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = testsupport::ReadFile(file);
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  testsupport::WriteFile(file, text);
}

// The processes running a program of the installation whose command line holds `part`.
std::vector<pid_t> ProgramsOf(const fs::path& install, const std::string& program, const std::string& part = "") {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const pid_t pid = std::atoi(entry.path().filename().c_str());
    std::error_code unreadable;
    if (pid <= 0 || fs::read_symlink(entry.path() / "exe", unreadable) != install / program || unreadable) continue;
    std::string cmdline = testsupport::ReadFile(entry.path() / "cmdline");
    if (cmdline.find(part) != std::string::npos) found.push_back(pid);
  }
  return found;
}

// A row of the PK table whose item column begins with `item`: its cells for the stocks.
std::vector<std::string> PkRow(const Json::Value& state, const std::string& item) {
  for (const Json::Value& row : state["pkTable"])
    if (row.size() > 2 && row[1].asString().rfind(item, 0) == 0) {
      std::vector<std::string> cells;
      for (Json::ArrayIndex i = 2; i < row.size(); ++i) cells.push_back(row[i].asString());
      return cells;
    }
  return {};
}

class ShellBars : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "xcb") {
      const std::string xvfb = testsupport::FindOnPath("Xvfb");
      if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
      m_xvfb = std::make_unique<testsupport::CXvfb>(xvfb, "1600x900x24");
      ASSERT_FALSE(m_xvfb->Display().empty());
    }
    const testsupport::CSampleLayout& layout = testsupport::CSampleLayout::Get(SampleClients::kShells);
    ASSERT_TRUE(layout.Ready()) << "lay-out-sample failed";
    // One server: the packages (the silent updater asks for them), the pages and the reports.
    const fs::path served = m_temp.Path() / "served";
    testsupport::CopySamplePacks(served / "packs", SampleClients::kShells);
    fs::copy(SUITE_SOURCE_DIR "/testbed/data/web", served / "web", fs::copy_options::recursive);
    fs::copy(SUITE_SOURCE_DIR "/testbed/data/pk/datacentre", served / "datacentre", fs::copy_options::recursive);
    m_server = std::make_unique<testbed::CTestbedProcess>(served.string());
    ASSERT_TRUE(m_server->Start());
    m_install = m_temp.Path() / "inst";
    testsupport::CopySampleVersion(3, m_install, m_server->Url("/packs"), SampleClients::kShells);
    Replace(m_install / "config/EnvKit.ini", kLayoutServer, m_server->Url());
    Replace(m_install / "config/datahub/datahub.ini", kLayoutServer, m_server->Url());
    // An object name of this test's own (the shells' instance lock).
    for (const char* config : {"config/app_cfg.xml", "tradeConfig/app_cfg.xml"})
      Replace(m_install / config, " sample</object_name>", " bars " + std::to_string(getpid()) + "</object_name>");
    fs::copy_file(testsupport::TestProgram("shell_probe.so"), m_install / "shell_probe.so");
    fs::create_directories(m_temp.Path() / "user");
    fs::permissions(m_temp.Path() / "user", fs::perms::owner_all, fs::perm_options::replace);
    testsupport::WriteFile(m_temp.Path() / "script", "");
    m_output = fs::path(SUITE_TEST_BIN_DIR) / "shells-output" / GetParam();
    fs::create_directories(m_output);
  }
  void TearDown() override {
    if (!m_install.empty()) testsupport::EndProgramsIn(m_install);
  }

  // The shell with the probe, on the test's platform, `more` over its environment.
  std::unique_ptr<CShellRun> Start(const std::map<std::string, std::string>& more = {}) {
    std::map<std::string, std::string> env{
        {"QT_QPA_PLATFORM", GetParam()},
        {"PLATFORM_MESSAGEBOX_SCRIPT", (m_temp.Path() / "script").string()},
        {"PLATFORM_MESSAGEBOX_TRANSCRIPT", (m_temp.Path() / "transcript.jsonl").string()},
        {"MISCKIT_USER_DIR", (m_temp.Path() / "user").string()},
        {"MISCKIT_DPI", "96"},
        {"LD_PRELOAD", (m_install / "shell_probe.so").string()},
        {"SHELL_PROBE_OUTPUT", m_output.string()},
    };
    // No scene graph asked for: offscreen, where no OpenGL context can be made, the shell has
    // the browser's views draw in software itself (asked for nothing, they would end it).
    if (GetParam() == "offscreen") env["QT_QUICK_BACKEND"] = "";
    if (m_xvfb) env["DISPLAY"] = m_xvfb->Display();
    for (const auto& [name, value] : more) env[name] = value;
    return std::make_unique<CShellRun>((m_install / "orbapp.exe").string(), env);
  }
  // The probe's state once `done` holds for it; the last one, and a failure, when it never does.
  // The patience is long because on X each step of the shell is a chain of round trips through
  // the X server: with 24 tests on one core, the home page's title took over a minute on xcb
  // (2.5 s offscreen), each trip waiting for its turn on the CPU.
  Json::Value StateWhen(CShellRun& run, const std::function<bool(const Json::Value&)>& done) {
    Json::Value state;
    const bool reached = testsupport::WaitUntil(
        [&] {
          state = run.Probe(kProbeState);
          return done(state);
        },
        std::chrono::minutes(3));
    if (!reached) ADD_FAILURE() << "the shell's state never came to what the test waits for; the last:\n" << state;
    return state;
  }
  std::vector<Json::Value> Calls(const std::string& call) const {
    return testsupport::CallsNamed(testsupport::ReadJsonLines((m_install / "Logs/outside-calls.jsonl").string()), call);
  }
  std::vector<std::string> ShellLines() const {
    return Texts(ReadLog((m_install / "Logs/Runtime.log").string()), "COrbAppApp");
  }

  testsupport::CTempFolder m_temp{"shell-bars"};
  std::unique_ptr<testsupport::CXvfb> m_xvfb;
  std::unique_ptr<testbed::CTestbedProcess> m_server;
  fs::path m_install, m_output;
};

Json::Value Rect(int left, int top, int right, int bottom) {
  Json::Value rect(Json::arrayValue);
  for (int v : {left, top, right, bottom}) rect.append(v);
  return rect;
}

std::string ButtonTitle(const Json::Value& state, int id) {
  return state["buttons"][std::to_string(id)]["title"].asString();
}

// The caption bar: its buttons minimise, maximise and restore the frame through WM_SYSCOMMAND
// (GetWindowPlacement reads the show state), a drag moves the frame by as much as the pointer,
// a double click maximises and restores, and the close button ends the shell by its exit road,
// its silent updater with it.
TEST_P(ShellBars, TheCaptionBarMovesSizesAndClosesTheFrame) {
  auto run = Start();
  ASSERT_TRUE(run->WaitForProbe());
  constexpr int kNormal = SW_SHOWNORMAL, kMaximized = SW_SHOWMAXIMIZED, kMinimized = SW_SHOWMINIMIZED;
  Json::Value state = StateWhen(*run, [](const Json::Value& s) { return s["title"] == "青川终端"; });
  EXPECT_EQ(state["showCmd"].asInt(), kMaximized);  // no remembered place: maximised
  EXPECT_EQ(ButtonTitle(state, ENVKIT_BUTTON_MAXIMIZE), "还原");
  EXPECT_TRUE(state["buttons"][std::to_string(ENVKIT_BUTTON_HOME)]["enabled"].asBool());

  run->Probe(kProbeClick, ENVKIT_BUTTON_MAXIMIZE);  // restore
  state = StateWhen(*run, [](const Json::Value& s) { return s["showCmd"].asInt() == kNormal; });
  EXPECT_EQ(state["showCmd"].asInt(), kNormal);
  EXPECT_EQ(
      ButtonTitle(
          StateWhen(*run, [](const Json::Value& s) { return ButtonTitle(s, ENVKIT_BUTTON_MAXIMIZE) == "最大化"; }),
          ENVKIT_BUTTON_MAXIMIZE),
      "最大化");

  // A drag by (100, 40) moves the frame by (100, 40), whatever its size.
  EXPECT_EQ(run->Probe(kProbePlace, 120, 80)["rect"], Rect(120, 80, 1120, 780));
  EXPECT_EQ(run->Probe(kProbeDragCaption, 100, 40)["rect"], Rect(220, 120, 1220, 820));
  EXPECT_TRUE(run->Probe(kProbeShot, 1)["shot"].asString().size() > 0);

  run->Probe(kProbeDoubleClickCaption);
  EXPECT_EQ(StateWhen(*run, [](const Json::Value& s) { return s["showCmd"].asInt() == kMaximized; })["showCmd"].asInt(),
            kMaximized);
  run->Probe(kProbeDoubleClickCaption);
  state = StateWhen(*run, [](const Json::Value& s) { return s["showCmd"].asInt() == kNormal; });
  EXPECT_EQ(state["rect"], Rect(220, 120, 1220, 820));  // back where it was
  run->Probe(kProbeClick, ENVKIT_BUTTON_MAXIMIZE);
  EXPECT_EQ(StateWhen(*run, [](const Json::Value& s) { return s["showCmd"].asInt() == kMaximized; })["showCmd"].asInt(),
            kMaximized);
  run->Probe(kProbeClick, ENVKIT_BUTTON_MINIMIZE);
  EXPECT_EQ(StateWhen(*run, [](const Json::Value& s) { return s["showCmd"].asInt() == kMinimized; })["showCmd"].asInt(),
            kMinimized);
  // Restored from there it is maximised again, as it was before.
  EXPECT_EQ(run->Probe(kProbePlace, 120, 80)["showCmd"].asInt(), kMaximized);
  for (const char* command : {"restore", "maximize", "minimize"}) {
    bool noted = false;
    for (const Json::Value& call : Calls("CaptionBar::Command")) noted |= call["args"]["command"] == command;
    EXPECT_TRUE(noted) << command;
  }

  ASSERT_TRUE(testsupport::WaitUntil([&] { return !ProgramsOf(m_install, "ferrowin.exe", "/parentpid:").empty(); }));
  const pid_t silent = ProgramsOf(m_install, "ferrowin.exe", "/parentpid:")[0];
  run->Probe(kProbeClick, ENVKIT_BUTTON_CLOSE);
  EXPECT_EQ(run->Wait(60), 0);
  EXPECT_TRUE(InOrder(ShellLines(), {"App::InitInstance Successed", "COrbAppApp::ExitInstance begin",
                                     "COrbAppApp::ExitInstance end", "--------程序退出完成--------", "~COrbAppApp"}));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::ProcessAlive(silent); }, std::chrono::seconds(60)))
      << "the silent updater ends after its client";
  EXPECT_TRUE(testsupport::ReadJsonLines((m_temp.Path() / "transcript.jsonl").string()).empty());  // no box
}

// "首页" opens the installation's home page in an MDI child that the page's title message
// titles (offscreen too, where the page's view draws in software), the page covering the workspace also as the frame is
// restored and maximised again; "股票PK" opens the stock PK dialog whose table names the stock from the data centre's
// answers; an Escape pressed in that Qt dialog reaches the frame's pre-translation, which sends
// the dialog WM_POPUP_ESCAPE and hides it.
TEST_P(ShellBars, TheToolBarOpensTheHomePageAndTheStockComparison) {
  auto run = Start();
  ASSERT_TRUE(run->WaitForProbe());
  run->Probe(kProbeClick, ENVKIT_BUTTON_HOME);
  Json::Value state = StateWhen(*run, [](const Json::Value& s) {
    for (const Json::Value& title : s["mdi"])
      if (title == "青川证券 首页") return true;
    return false;
  });
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !Calls("HomePage::Title").empty(); }));
  EXPECT_EQ(Calls("HomePage::Title").back()["args"]["title"].asString(), "青川证券 首页");
  if (GetParam() == "offscreen") {
    EXPECT_TRUE(Contains(ShellLines(), kSoftwareSceneGraphLine));
  }
  ASSERT_FALSE(Calls("HomePage::Open").empty());
  EXPECT_EQ(Calls("HomePage::Open")[0]["args"]["address"].asString(), m_server->Url("/web/home.html"));
  // The page shows in the workspace, painted.
  state =
      StateWhen(*run, [](const Json::Value& s) { return s["pages"].size() == 1 && s["pages"][0]["painted"].asBool(); });
  ASSERT_EQ(state["pages"].size(), 1u) << state;
  EXPECT_TRUE(state["pages"][0]["painted"].asBool());
  EXPECT_GT(state["pages"][0]["rect"][3].asInt() - state["pages"][0]["rect"][1].asInt(), 100);
  // The home page's child is maximised: the page covers the whole workspace.
  EXPECT_EQ(state["pages"][0]["rect"], state["workspace"]) << state;
  // The page may paint before its load end reaches the child.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !Calls("HomePage::Loaded").empty(); }));
  run->Probe(kProbeShot, 2);
  // Whatever the frame does after, the page follows the workspace: restored, then maximised again.
  const Json::Value maximized = state["workspace"];
  const auto pageOnWorkspace = [](const Json::Value& s) {
    return s["pages"].size() == 1 && s["pages"][0]["rect"] == s["workspace"];
  };
  run->Probe(kProbePlace, 120, 80);
  state = StateWhen(*run, [&](const Json::Value& s) { return s["workspace"] != maximized && pageOnWorkspace(s); });
  EXPECT_NE(state["workspace"], maximized);
  EXPECT_TRUE(pageOnWorkspace(state)) << state;
  run->Probe(kProbeClick, ENVKIT_BUTTON_MAXIMIZE);
  state = StateWhen(*run, [&](const Json::Value& s) { return s["workspace"] == maximized && pageOnWorkspace(s); });
  EXPECT_EQ(state["workspace"], maximized);
  EXPECT_TRUE(pageOnWorkspace(state)) << state;

  run->Probe(kProbeClick, ENVKIT_BUTTON_STOCK_PK);
  state = StateWhen(*run, [](const Json::Value& s) {
    const std::vector<std::string> price = PkRow(s, "最新价");
    return s["pk"].asBool() && !price.empty() && !price[0].empty() && price[0] != "--";
  });
  ASSERT_TRUE(state["pk"].asBool()) << state;
  bool named = false;  // the data centre's name of 600000.SH, in the table's heading row
  for (const Json::Value& cell : state["pkTable"][0]) named |= cell.asString().find("青川银行") != std::string::npos;
  EXPECT_TRUE(named) << state["pkTable"];
  ASSERT_FALSE(Calls("ToolBar::StockPK").empty());
  EXPECT_EQ(Calls("ToolBar::StockPK")[0]["args"]["outcome"].asString(), "shown");
  EXPECT_FALSE(Calls("QBridgeInterface::setQDialogParam").empty());
  EXPECT_TRUE(run->Probe(kProbeShot, 3)["shot"].asString().size() > 0);

  state = run->Probe(kProbeEscapeInPk);
  EXPECT_EQ(state["popupEscapes"].asInt(), 1);
  EXPECT_FALSE(StateWhen(*run, [](const Json::Value& s) { return !s["pk"].asBool(); })["pk"].asBool());

  ASSERT_EQ(run->CloseWithWinPost(), 0);
  EXPECT_EQ(run->Wait(60), 0);
}

// A user whose screen is at 150 % closes the client while a page's popup is open: the shell
// ends by its exit road, and the engine's threads end before the program's statics do.
TEST_P(ShellBars, AtOneAndAHalfTimesScaleTheCloseButtonEndsTheShellWithAPopupOpen) {
  Replace(m_install / "config/EnvKit.ini", "/web/home.html", "/web/popup.html?open=title.html");
  auto run = Start({{"QT_FONT_DPI", "144"}, {"MISCKIT_DPI", "144"}});
  ASSERT_TRUE(run->WaitForProbe());
  run->Probe(kProbeClick, ENVKIT_BUTTON_HOME);
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        return testsupport::Contains(testsupport::ReadFile(m_install / "Logs/Runtime.log"), "Popup browser created.");
      },
      std::chrono::minutes(3)));
  run->Probe(kProbeClick, ENVKIT_BUTTON_CLOSE);
  EXPECT_EQ(run->Wait(60), 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, ShellBars, ::testing::Values("offscreen", "xcb"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
