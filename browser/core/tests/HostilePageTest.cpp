// Pages of the open web that try to harm the user: each opens in a browser window as a host
// does it, then goes by itself to a page of another origin on the testbed, which acts. What
// it tries must start no program, freeze nothing, fill no disk and reach no host.
#include <QTest>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "CPageScriptBridge.h"
#include "ConsoleLog.h"
#include "ScriptDialogGate.h"
#include "HostileTestSupport.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/web/AddressFlood.h"

namespace {

using namespace core_testing;
using namespace std::chrono_literals;

std::wstring W(const std::string& text) { return win32::Utf8ToWide(text); }

class HostilePage : public HostileTest {};

// The desktop's URL opener is xdg-open, which Qt runs only on a real display: the test is
// registered under Xvfb alone (CMakeLists.txt), with a recording xdg-open first on the PATH.
TEST_F(HostilePage, OnlyAClickedMailLinkReachesTheDesktopEncodedAndNothingIsPostedForTheRest) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    GTEST_SKIP() << "the offscreen platform opens no URL; run on a display";
  testsupport::CTempFolder opener("browser-opener");
  opener.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opener.Native("opened.txt") + "'\n");
  std::filesystem::permissions(opener / "bin/xdg-open", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  testsupport::CScopedEnv onPath("PATH", opener.Native("bin") + ":" + (path ? path : ""));

  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "schemes.html");
  ASSERT_TRUE(window);
  CKWWebPage* page = BrowserOf(window)->Page();
  const QUrl shown = page->url();
  const std::vector<UINT> heardBefore = target.BrowserMessages();
  for (const char* link : {"custom", "ssh", "file", "mail"}) {
    Click(page, link);
    PumpFor(700ms);
  }
  for (const char* url : {"kwtestscheme://run?cmd=y", "ssh://other", "mailto:x@example.com"}) {
    RunScript(page, QString::fromStdString("go(" + Quoted(url) + ")"));
    PumpFor(700ms);
  }
  EXPECT_TRUE(testsupport::PumpUntil([&] { return opener.Exists("opened.txt"); }));
  PumpFor(1000ms);
  EXPECT_EQ(opener.Read("opened.txt"), "mailto:some%20one@example.com?subject=hello%20there\n");
  EXPECT_EQ(page->url(), shown) << "the page stays";
  EXPECT_EQ(target.BrowserMessages(), heardBefore) << "no load error, no load end for what was refused";
  EXPECT_TRUE(CloseWindow(window));
}

// Without a click nothing leaves the engine, and the host, whose page stays, hears nothing.
TEST_F(HostilePage, AScriptsAddressesOfOtherSchemesPostNothing) {
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "schemes.html");
  ASSERT_TRUE(window);
  CKWWebPage* page = BrowserOf(window)->Page();
  const QUrl shown = page->url();
  const size_t endsBefore = target.Count(WM_BROWSER_LOAD_END);
  for (const char* url : {"kwtestscheme://run?cmd=y", "ssh://other", "mailto:x%20y@example.com"}) {
    RunScript(page, QString::fromStdString("go(" + Quoted(url) + ")"));
    PumpFor(700ms);
  }
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR), 0u) << "no load error for what was refused";
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR_SSL), 0u);
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_END), endsBefore) << "no load end either";
  EXPECT_EQ(page->url(), shown);
  // A page that does load afterwards is heard as always.
  RunScript(page, "go('title.html')");
  EXPECT_TRUE(target.WaitFor(WM_BROWSER_LOAD_END, target.Count(WM_BROWSER_LOAD_END) + 1));
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR), 0u);
  EXPECT_TRUE(CloseWindow(window));
}

// The page offers a body that never ends as a file to save.
class EndlessDownload : public HostilePage {
 protected:
  void SetUp() override {
    HostilePage::SetUp();
    ASSERT_TRUE(s_server->SetScript(
        R"({"rules":[{"path":"/web/attachment.bin","query":"endless","endless":true,"rate":4000000,)"
        R"("headers":{"Content-Disposition":"attachment; filename=endless.bin"}}]})"));
  }
  void TearDown() override {
    s_server->SetScript(R"({"rules":[]})");
    std::filesystem::remove(m_settings);
    HostilePage::TearDown();
  }
  // The engine writes the file under a name of its own until the end.
  bool Grows(uintmax_t bytes) const {
    return testsupport::PumpUntil([&] {
      std::error_code error;
      return std::filesystem::file_size(m_documents / "endless.bin.download", error) > bytes && !error;
    });
  }
  // A page of the testbed whose script, as another origin's page would, goes to the endless body.
  CKWChromeWnd* StartDownload(CEventTarget& target) {
    CKWChromeWnd* window = OpenHostile(target, "bridge.html");
    if (window)
      RunScript(BrowserOf(window)->Page(),
                QString::fromStdString("location.href = " + Quoted(OtherOrigin("attachment.bin?endless"))));
    return window;
  }
  bool NoFileLeft() const { return std::filesystem::is_empty(m_documents); }
  void Limit(const std::string& value) const {
    testsupport::WriteFile(m_settings, "[CefSettings]\r\nMaxDownloadMB=" + value + "\r\n");
  }

  testsupport::CTempFolder m_home{"browser-home"};
  testsupport::CScopedEnv m_homeEnv{"HOME", m_home.Native()};
  testsupport::CTempFolder m_dialogs{"browser-dialogs"};
  testsupport::CScopedEnv m_keepOffered{"PLATFORM_FILEDIALOG_SCRIPT", [this] {
                                          m_dialogs.Write("answers.txt", "IDOK\nIDOK\nIDOK\n");
                                          return m_dialogs.Native("answers.txt");
                                        }()};
  std::filesystem::path m_documents = m_home / "Documents";
  std::string m_settings = testsupport::ProgramCopyFolder() + "/config/NewCefLocalConfig.ini";
};

TEST_F(EndlessDownload, StopsAtTheLimitOfTheSettingsAndLeavesNoFile) {
  Limit("1");
  CEventTarget target;
  CKWChromeWnd* window = StartDownload(target);
  ASSERT_TRUE(window);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE));
  EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[0].lParam, 0) << "cancelled";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return NoFileLeft(); }));
  EXPECT_TRUE(testsupport::Contains(RuntimeLog(), "more than the limit of 1048576 bytes"));
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(EndlessDownload, AnUnfinishedFileGoesWithItsWindowAndABadLimitIsLogged) {
  Limit("lots");
  CEventTarget target;
  CKWChromeWnd* window = StartDownload(target);
  ASSERT_TRUE(window);
  ASSERT_TRUE(Grows(2 << 20)) << "past a limit of the settings that is no number";
  EXPECT_TRUE(testsupport::Contains(RuntimeLog(), "MaxDownloadMB=lots"));
  EXPECT_TRUE(CloseWindow(window));
  EXPECT_TRUE(NoFileLeft());
  PumpFor(500ms);
  EXPECT_TRUE(NoFileLeft()) << "nothing written after the close";
}

TEST_F(HostilePage, AConsoleFloodFillsTwoBoundedFilesOfCutRecords) {
  const std::string log = testsupport::ProgramCopyFolder() + "/Logs/cef_console.log";
  const std::string older = testsupport::ProgramCopyFolder() + "/Logs/cef_console_0.log";
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "flood.html");
  ASSERT_TRUE(window);
  // About 30 MB of console text.
  RunScript(BrowserOf(window)->Page(), "consoleFlood(30000, 1000)");
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return testsupport::Contains(testsupport::ReadFile(log), "Message: last line\r"); }, 120s));
  EXPECT_LE(std::filesystem::file_size(log), static_cast<uintmax_t>(kwcore::kConsoleLogBytes));
  ASSERT_TRUE(std::filesystem::exists(older)) << "the full file moved aside";
  EXPECT_LE(std::filesystem::file_size(older), static_cast<uintmax_t>(kwcore::kConsoleLogBytes));
  // Each record's message: the line's start, cut.
  const std::string records = testsupport::ReadFile(older);
  const size_t message = records.find("Message: ");
  ASSERT_NE(message, std::string::npos);
  const size_t end = records.find('\r', message);
  EXPECT_EQ(end - message, std::string("Message: ").size() + kwcore::kConsoleFieldBytes + 3);
  EXPECT_EQ(records.substr(end - 3, 3), "...");
  EXPECT_TRUE(CloseWindow(window));
}

// A page changes its address in place as often as it likes, each time to a new entry of its
// history (fifty kept) with a path of 100 KB: the host's thread keeps answering, hears the last
// address, logs a short line for each and, closed, ends its window soon. Almost all that the
// changes cost the host's thread is the engine's own copying of the addresses, whose cost the
// build and the machine decide (the sanitizer's allocator makes it nearly twenty times dearer),
// so the window is bounded by a bare view flooded the same way in the same run. Reading the
// history at each change cost the window fifty to a hundred times the bare view's time per
// change, and stood its thread still fifteen times as long and more.
TEST_F(HostilePage, LongAddressChangesInPlaceLeaveTheHostAnsweringAndItsWindowEndsSoon) {
  // More calls than the engine takes in ten seconds (two hundred): it ignores the others. A
  // loaded machine, whose page takes longer over its calls, gets more of them taken, at most all.
  constexpr int kCalls = 300;
  const testsupport::CPushes pushes = testsupport::PushMany(kCalls, 100 * 1024);
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "pushstate.html");
  ASSERT_TRUE(window);
  const testsupport::CAddressFlood flood = testsupport::FloodAddresses(*BrowserOf(window)->Page(), pushes, [window] {
    return QString::fromWCharArray(window->GetCurrentURL() ? window->GetCurrentURL() : L"");
  });
  ASSERT_TRUE(flood.ended) << "the host hears the last address the engine took";
  EXPECT_EQ(flood.calls, kCalls);
  EXPECT_GT(flood.taken, 100);
  const auto closing = std::chrono::steady_clock::now();
  EXPECT_TRUE(CloseWindow(window));
  const std::chrono::nanoseconds closed = std::chrono::steady_clock::now() - closing;

  const testsupport::CTempFolder bareFolder("browser-bare-view");
  const testsupport::CAddressFlood bare =
      testsupport::FloodInBareView(QString::fromStdString(OtherOrigin("pushstate.html")), pushes, bareFolder.Native());
  ASSERT_TRUE(bare.ended);
  ASSERT_GT(bare.close.count(), 0) << "a bare view's page closes";
  const auto ms = [](std::chrono::nanoseconds time) { return 1e-6 * static_cast<double>(time.count()); };
  // With the window's own work the host's thread spent 1.0 to 1.9 times a bare view's per change,
  // 2.7 at most on two loaded cores, where the bare view's flood met less load than the window's.
  EXPECT_LT(ms(flood.CpuPerChange()), 5 * ms(bare.CpuPerChange()))
      << "ms of the host's thread per change (" << flood.taken << " changes) against a bare view's (" << bare.taken
      << ")";
  // The host's thread may stand still as long as the bare view's did, and longer only by less
  // than the engine's work for fifty changes: about what one read of the whole history (fifty
  // entries) would cost it.
  EXPECT_LT(ms(flood.longestStill), ms(bare.longestStill) + 50 * ms(bare.CpuPerChange()))
      << "ms the host's thread stood still, against a bare view's " << bare.longestStill.count() << " ms";
  // Closed, the window waits for its page's unload as a bare view does: within 5 s, or within five
  // of a bare view's closes on a machine so loaded that one takes longer than a second.
  EXPECT_LT(ms(closed), std::max(5000.0, 5 * ms(bare.close)))
      << "ms from the close to the window's end, against a bare view's close of " << ms(bare.close) << " ms";
  // The log keeps a short line of each address (the older ones may have moved to the file before).
  const std::string origin = " URL Change: http://localhost:" + std::to_string(s_server->Port()) + "/web/p";
  size_t lines = 0, longest = 0;
  std::istringstream log(RuntimeLog());
  for (std::string line; std::getline(log, line);) {
    if (!testsupport::Contains(line, origin)) continue;
    ++lines;
    longest = std::max(longest, line.size());
  }
  EXPECT_GT(lines, 0u);
  EXPECT_LT(longest, 2000u);
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR), 0u);
}

TEST_F(HostilePage, EndlessCallsFromAnotherOriginLeaveAFewLogLines) {
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "bridge.html");
  ASSERT_TRUE(window);
  const size_t before = RuntimeLog().size();
  EXPECT_EQ(
      RunScript(BrowserOf(window)->Page(),
                "var got = 0; for (var i = 0; i < 5000; ++i) got += windowexternal.SaveString('x') === 0 ? 1 : 0; "
                "got")
          .toInt(),
      0);
  const std::string log = RuntimeLog();
  const std::string origin = "from http://localhost:" + std::to_string(s_server->Port()) + " dropped";
  size_t lines = 0;
  for (size_t at = log.find(origin); at != std::string::npos; at = log.find(origin, at + 1)) ++lines;
  // The page's own call while it loaded came first.
  EXPECT_EQ(lines, 4u) << "the first, then 10, 100 and 1000\n" << log;
  EXPECT_TRUE(testsupport::Contains(log, "1000 calls " + origin));
  const std::string added = log.substr(before);
  EXPECT_LT(added.size(), 2000u);
  EXPECT_TRUE(CloseWindow(window));
}

// Fifty million characters: parsed on the engine's thread they would hold it for seconds.
constexpr char kHuge[] = "new Array(50 * 1000 * 1000 + 1).join('x')";

TEST_F(HostilePage, AnotherOriginHasNoChannelAndItsHugeCallsAreNeverParsed) {
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "bridge.html");
  ASSERT_TRUE(window);
  CKWWebPage* page = BrowserOf(window)->Page();
  EXPECT_EQ(RunScript(page, "qt.webChannelTransport === null").toBool(), true) << "no transport";
  for (int i = 0; i < 5; ++i) RunScript(page, QString("external.OnClickEvent(%1)").arg(kHuge));
  // A prompt made up to look like the bridge's is measured before anything reads it. (The
  // engine itself takes seconds to hand over a prompt of fifty million characters, bridge's or
  // not: the made-up ones here are just over the limit.)
  const long long over = CPageScriptBridge::kMaxCallCharacters + 1;
  RunScript(page, QString("prompt('\\u0001kwbridge:SaveString', new Array(%1).join('x'))").arg(over));
  RunScript(page, QString("prompt('\\u0001kwbridge:GetString', new Array(%1).join('x'))").arg(over));
  PumpFor(500ms);
  EXPECT_EQ(target.Count(WM_BROWSER_CLICK_EVENT), 0u);
  const std::string log = RuntimeLog();
  const std::string origin = "http://localhost:" + std::to_string(s_server->Port());
  EXPECT_TRUE(testsupport::Contains(
      log, "Page call SaveString from " + origin + " refused: " + std::to_string(over + 19) + " characters"))
      << log;
  EXPECT_FALSE(testsupport::Contains(log, "Page call GetString from " + origin + " refused")) << "logged once";
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(HostilePage, ATrustedPageKeepsItsChannelAroundOtherOriginsAndTooLongCallsStayInIt) {
  testsupport::CTempFolder dialogs("browser-dialogs");
  dialogs.Write("answers.txt", "IDCANCEL\n");
  testsupport::CScopedEnv cancelSave("PLATFORM_FILEDIALOG_SCRIPT", dialogs.Native("answers.txt"));
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_EQ(window->LoadURL(W(Web("bridge.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_CLICK_EVENT));  // the page's call while it loaded
  CKWWebPage* page = BrowserOf(window)->Page();
  // The page's own call while a page of it loads may come first: the click with this text counts.
  const auto clickArrives = [&](const std::string& text, std::chrono::milliseconds patience) {
    const size_t before = target.Count(WM_BROWSER_CLICK_EVENT);
    RunScript(page, QString::fromStdString("external.OnClickEvent(" + Quoted(text) + ")"));
    return testsupport::PumpUntil(
        [&] {
          const auto clicks = target.Of(WM_BROWSER_CLICK_EVENT);
          return std::any_of(clicks.begin() + static_cast<std::ptrdiff_t>(before), clicks.end(),
                             [&](const auto& click) { return click.text == W(text); });
        },
        patience);
  };
  // A download from another origin brings no document: the page keeps its channel.
  RunScript(page, QString::fromStdString("location.href = " + Quoted(OtherOrigin("attachment.bin"))));
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE));
  EXPECT_TRUE(clickArrives("after the download", 60s));
  // Away to another origin and back: the page there has none, the page back here has it.
  ASSERT_TRUE(Navigate(page, OtherOrigin("bridge.html")));
  EXPECT_FALSE(clickArrives("from the other origin", 1s));
  ASSERT_TRUE(Navigate(page, Web("bridge.html?back")));
  EXPECT_TRUE(clickArrives("back", 60s));
  // One character over the limit stays in the page, told once; up to the limit arrives.
  const long long limit = CPageScriptBridge::kMaxCallCharacters;
  const size_t before = target.Count(WM_BROWSER_CLICK_EVENT);
  for (int i = 0; i < 2; ++i) RunScript(page, QString("external.OnClickEvent(new Array(%1 + 2).join('y'))").arg(limit));
  RunScript(page, QString("external.OnClickEvent(new Array(%1 + 1).join('z'))").arg(limit));
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_CLICK_EVENT, before + 1));
  PumpFor(300ms);
  ASSERT_EQ(target.Count(WM_BROWSER_CLICK_EVENT), before + 1);
  EXPECT_EQ(target.Of(WM_BROWSER_CLICK_EVENT).back().text, std::wstring(limit, L'z'));
  const std::string refused = "Page call OnClickEvent from http://127.0.0.1:" + std::to_string(s_server->Port()) +
                              " refused: " + std::to_string(limit + 1) + " characters";
  const std::string log = RuntimeLog();
  EXPECT_TRUE(testsupport::Contains(log, refused)) << log;
  EXPECT_EQ(log.find(refused), log.rfind(refused)) << "once";
  EXPECT_TRUE(CloseWindow(window));
}

// The boxes of a window's own page (1) and of its popups (2, 3) count together.
TEST(ScriptDialogGate, AFourthBoxInARowWithoutTheUserIsSuppressedAndItsPageStaysSilent) {
  using Clock = CScriptDialogGate::Clock;
  using Verdict = CScriptDialogGate::Verdict;
  const Clock::time_point t0 = Clock::now();
  const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
  const Clock::time_point never{};
  struct CBox {
    int page;
    int asked;  // ms
    int input;  // the user's last input to the window, ms (-1: none)
    Verdict verdict;
  };
  const struct {
    const char* name;
    std::vector<CBox> boxes;
  } cases[] = {
      {"three at once, the fourth suppressed, every later one of the page too",
       {{1, 0, -1, Verdict::kShow},
        {1, 10, -1, Verdict::kShow},
        {1, 20, -1, Verdict::kShow},
        {1, 30, -1, Verdict::kStartSuppressing},
        {1, 600000, 599000, Verdict::kSuppress}}},
      {"one every 2.3 s",
       {{1, 0, -1, Verdict::kShow},
        {1, 2300, -1, Verdict::kShow},
        {1, 4600, -1, Verdict::kShow},
        {1, 6900, -1, Verdict::kStartSuppressing}}},
      {"popups count with their window's page, each silenced as it asks",
       {{1, 0, -1, Verdict::kShow},
        {2, 10, -1, Verdict::kShow},
        {3, 20, -1, Verdict::kShow},
        {2, 30, -1, Verdict::kStartSuppressing},
        {3, 40, -1, Verdict::kStartSuppressing},
        {2, 50, -1, Verdict::kSuppress}}},
      {"a click on any of the window's pages begins a new row; the silent page stays silent",
       {{2, 0, -1, Verdict::kShow},
        {2, 10, -1, Verdict::kShow},
        {2, 20, -1, Verdict::kShow},
        {2, 30, -1, Verdict::kStartSuppressing},
        {2, 40, 35, Verdict::kSuppress},
        {1, 50, 35, Verdict::kShow},
        {1, 60, 35, Verdict::kShow},
        {1, 70, 35, Verdict::kShow},
        {1, 80, 35, Verdict::kStartSuppressing}}},
      {"a pause longer than the gap begins a new row",
       {{1, 0, -1, Verdict::kShow},
        {1, 10, -1, Verdict::kShow},
        {1, 20, -1, Verdict::kShow},
        {1, 60021, -1, Verdict::kShow},
        {1, 60030, -1, Verdict::kShow},
        {1, 60040, -1, Verdict::kShow},
        {1, 60050, -1, Verdict::kStartSuppressing}}},
      {"exactly the gap is still in the row",
       {{1, 0, -1, Verdict::kShow},
        {1, 1, -1, Verdict::kShow},
        {1, 2, -1, Verdict::kShow},
        {1, 60002, -1, Verdict::kStartSuppressing}}},
  };
  for (const auto& c : cases) {
    CScriptDialogGate gate;
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      const CBox& box = c.boxes[i];
      const Verdict verdict = gate.Ask(box.page, at(box.asked), box.input < 0 ? never : at(box.input));
      EXPECT_EQ(verdict, box.verdict) << c.name << ", box " << i + 1;
      if (verdict == Verdict::kShow) gate.Ended(at(box.asked));  // answered at once
    }
  }

  // A new document of a popup may speak once the row allows it; one of the window's own page
  // begins a new row of the boxes shown since its load began.
  CScriptDialogGate gate;
  const auto show = [&](int page, int ms) {
    const Verdict verdict = gate.Ask(page, at(ms), never);
    if (verdict == Verdict::kShow) gate.Ended(at(ms));
    return verdict;
  };
  for (int ms : {0, 1, 2}) ASSERT_EQ(show(2, ms), Verdict::kShow);
  ASSERT_EQ(show(2, 3), Verdict::kStartSuppressing);
  gate.NewDocument(2, at(4));
  EXPECT_EQ(show(2, 5), Verdict::kStartSuppressing) << "still in the row";
  EXPECT_EQ(show(1, 7), Verdict::kStartSuppressing);
  gate.NewDocument(1, at(6));
  gate.NewRow(at(6));
  EXPECT_EQ(show(1, 8), Verdict::kSuppress) << "silenced while its new document loaded";
  gate.NewDocument(1, at(9));
  gate.NewRow(at(9));
  EXPECT_EQ(show(1, 10), Verdict::kShow);
  EXPECT_EQ(show(1, 11), Verdict::kShow);
  gate.NewDocument(1, at(11));
  gate.NewRow(at(11));  // the box shown while the new document loaded stays in the row
  EXPECT_EQ(show(1, 12), Verdict::kShow);
  EXPECT_EQ(show(1, 13), Verdict::kShow);
  EXPECT_EQ(show(1, 14), Verdict::kStartSuppressing);
  EXPECT_EQ(show(2, 15), Verdict::kSuppress) << "its document asked beyond the row";
}

TEST_F(HostilePage, AnAlertFloodShowsThreeBoxesAndAFrameOfAnotherOriginNone) {
  testsupport::CTempFolder boxes("browser-boxes");
  boxes.Write("answers.txt", "");
  testsupport::CScopedEnv answers("PLATFORM_MESSAGEBOX_SCRIPT", boxes.Native("answers.txt"));
  testsupport::CScopedEnv transcript("PLATFORM_MESSAGEBOX_TRANSCRIPT", boxes.Native("boxes.jsonl"));
  const auto shown = [&] {
    const std::string lines = boxes.Read("boxes.jsonl");
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
  };
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "alerts.html?n=200");
  ASSERT_TRUE(window);
  CKWWebPage* page = BrowserOf(window)->Page();
  EXPECT_EQ(page->title(), QStringLiteral("alerted 200"));
  EXPECT_EQ(shown(), 3u);
  const std::string origin = "http://localhost:" + std::to_string(s_server->Port());
  EXPECT_TRUE(testsupport::Contains(RuntimeLog(), "Script dialogs of " + origin + "/web/alerts.html suppressed"));

  // The page's own host trusts it; a frame of another origin in it shows nothing, its own
  // boxes show (the load ended: the new document may speak again), a click begins a new row.
  ASSERT_TRUE(Navigate(page, Web("bridge.html")));
  RunScript(page, QString::fromStdString("loadFrame(" + Quoted(OtherOrigin("alerts.html?n=5")) + ")"));
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return testsupport::Contains(RuntimeLog(), "Script dialog of a frame of " + origin + "/ suppressed"); }));
  PumpFor(300ms);
  EXPECT_EQ(shown(), 3u);
  const std::string log = RuntimeLog();
  EXPECT_EQ(log.find("Script dialog of a frame"), log.rfind("Script dialog of a frame")) << "logged once";
  for (int i = 0; i < 3; ++i) RunScript(page, "alert('own')");
  EXPECT_EQ(shown(), 6u);
  QTest::mouseClick(page->view()->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  for (int i = 0; i < 4; ++i) RunScript(page, "alert('own')");
  EXPECT_EQ(shown(), 9u);
  // A box shows the first 3000 characters of a text of any length.
  ASSERT_TRUE(Navigate(page, Web("bridge.html?long")));
  RunScript(page, "alert(new Array(1000001).join('l'))");
  EXPECT_TRUE(testsupport::Contains(boxes.Read("boxes.jsonl"), "\"text\":\"" + std::string(3000, 'l') + "…\""));
  EXPECT_TRUE(CloseWindow(window));
}

TEST(ConsoleRecords, CutTheMessageAndTheSourceAtACharacter) {
  const std::wstring chinese(200, L'中');  // three bytes each in UTF-8: 256 falls inside one
  const std::string record = kwcore::ConsoleRecord(chinese, L"s.js", 3);
  EXPECT_EQ(record.substr(0, 9 + 255 + 3), "Message: " + win32::WideToUtf8(chinese.substr(0, 85)) + "...");
  EXPECT_EQ(kwcore::ConsoleRecord(L"short", std::wstring(300, L'a'), 7),
            "Message: short\rSource: " + std::string(256, 'a') + "...\rLine: 7\r-----------------------\r");
}

// A page writes what it likes: its line ends and escape sequences must not end the record,
// start a forged one or reach the terminal that shows the file.
TEST(ConsoleRecords, EscapeTheControlCharactersOfTheirFields) {
  const struct {
    std::wstring text;
    std::string field;
    // clang-format off
  } cases[] = {
      {L"a\rSource: x\rLine: 1\r-----------------------\rMessage: forged", "a\\rSource: x\\rLine: 1\\r-----------------------\\rMessage: forged"},
      {L"a\nb\r\nc",              "a\\nb\\r\\nc"},
      {L"\x1b[31mred\x1b[0m",      "\\x1b[31mred\\x1b[0m"},
      {L"\x07\t\x7f\x9b",          "\\x07\\t\\x7f\\x9b"},  // a C1 CSI too
      {L"a\u2028b\u2029",          "a\\u2028b\\u2029"},
      {L"中文 \\ text",             "中文 \\ text"},           // a backslash stays as it is
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(kwcore::ConsoleRecord(c.text, c.text, 1),
              "Message: " + c.field + "\rSource: " + c.field + "\rLine: 1\r-----------------------\r")
        << c.field;
  }
  // The cut falls between whole escapes: "a" and 127 of them are 255 bytes, the 128th passes 256.
  std::string cut = "a";
  for (int i = 0; i < 127; ++i) cut += "\\r";
  EXPECT_EQ(kwcore::ConsoleRecord(L"a" + std::wstring(300, L'\r'), L"", 1),
            "Message: " + cut + "...\rSource: \rLine: 1\r-----------------------\r");
}

}  // namespace
