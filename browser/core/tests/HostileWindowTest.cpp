// What a page of another origin may ask of the user beyond its window: new windows, boxes,
// prompts and downloads, none of them without end, and the records and files it leaves.
#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CKWClientHandler.h"
#include "HostileTestSupport.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

namespace {

using namespace core_testing;
using namespace std::chrono_literals;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class HostileWindows : public HostileTest {
 protected:
  // The boxes shown (message boxes answered at once, each noted in the transcript).
  size_t BoxesShown() const {
    const std::string lines = m_folder.Read("boxes.jsonl");
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
  }
  // The save dialogs shown (each cancelled), as the dialog script counts its answers.
  int SaveDialogsShown() const { return std::atoi(m_folder.Read("dialogs.txt.pos").c_str()); }

  testsupport::CTempFolder m_folder{"browser-hostile-windows"};
  testsupport::CTempFolder m_homeFolder{"browser-home"};
  testsupport::CScopedEnv m_home{"HOME", m_homeFolder.Native()};
  testsupport::CScopedEnv m_boxes{"PLATFORM_MESSAGEBOX_SCRIPT", [this] {
                                    m_folder.Write("answers.txt", "");
                                    return m_folder.Native("answers.txt");
                                  }()};
  testsupport::CScopedEnv m_transcript{"PLATFORM_MESSAGEBOX_TRANSCRIPT", m_folder.Native("boxes.jsonl")};
  testsupport::CScopedEnv m_dialogs{"PLATFORM_FILEDIALOG_SCRIPT", [this] {
                                      std::string cancels;
                                      for (int i = 0; i < 40; ++i) cancels += "IDCANCEL\n";
                                      m_folder.Write("dialogs.txt", cancels);
                                      return m_folder.Native("dialogs.txt");
                                    }()};
};

// As browsers block popups: twenty windows asked for at once, each with three boxes, open
// none; the user's click opens one.
TEST_F(HostileWindows, APageOfAnotherOriginOpensWindowsOnlyOnTheUsersClick) {
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "windows.html");
  ASSERT_TRUE(window);
  CKWClientHandler& handler = *window->ClientHandler();
  CKWWebPage* page = BrowserOf(window)->Page();
  {
    testsupport::CUiThreadWatch ui;
    EXPECT_EQ(RunScript(page, "openMany('alerts.html?n=3', 20)").toInt(), 0);
    PumpFor(1500ms);
    EXPECT_LT(ui.Longest(), kUiAnswers);
  }
  EXPECT_TRUE(handler.GetPopups().empty());
  EXPECT_EQ(BoxesShown(), 0u);
  Click(page, "open");
  ASSERT_TRUE(PumpUntil([&] { return handler.GetPopups().size() == 1; }));
  PumpFor(500ms);
  EXPECT_EQ(handler.GetPopups().size(), 1u);
  EXPECT_TRUE(CloseWindow(window));
}

// Popups do not multiply what a page may ask: the host's page opens five windows of another
// origin by itself (its own origin may), each asking for three boxes; three show in all.
TEST_F(HostileWindows, TheBoxesOfAWindowAndOfItsPopupsCountTogether) {
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_EQ(window->LoadURL(win32::Utf8ToWide(Web("windows.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOAD_END));
  CKWClientHandler& handler = *window->ClientHandler();
  testsupport::CUiThreadWatch ui;
  EXPECT_EQ(RunScript(BrowserOf(window)->Page(),
                      QString::fromStdString("openMany(" + Quoted(OtherOrigin("alerts.html?n=3")) + ", 5)"))
                .toInt(),
            5);
  const auto allAsked = [&] {
    if (handler.GetPopups().size() != 5) return false;
    for (const CEngineBrowserRef& popup : handler.GetPopups())
      if (popup->Page()->title() != QStringLiteral("alerted 3")) return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil(allAsked));
  EXPECT_EQ(BoxesShown(), 3u);
  EXPECT_LT(ui.Longest(), kUiAnswers);
  EXPECT_TRUE(testsupport::Contains(RuntimeLog(), "/web/alerts.html suppressed: 3 in a row without the user"));
  EXPECT_TRUE(CloseWindow(window));
}

// Spaced wider than a quick row, boxes without the user still stop after three.
TEST_F(HostileWindows, BoxesSpacedOverSecondsStopAfterThreeToo) {
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "alerts.html?n=4&every=2100");
  ASSERT_TRUE(window);
  CKWWebPage* page = BrowserOf(window)->Page();
  ASSERT_TRUE(PumpUntil([&] { return page->title() == QStringLiteral("alerted 4"); }));
  EXPECT_EQ(BoxesShown(), 3u);
  EXPECT_TRUE(CloseWindow(window));
}

// A prompt is a box like the others: not for a frame of another origin, three in a row, its
// text cut. (The engine shows its own prompt: the test answers each with Cancel.)
TEST_F(HostileWindows, PromptsFollowTheRulesOfTheBoxes) {
  std::vector<QString> prompts;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QInputDialog*>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      prompts.push_back(dialog->labelText());
      dialog->reject();
    }
  });
  answer.start(50);
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "bridge.html");
  ASSERT_TRUE(window);
  CKWWebPage* page = BrowserOf(window)->Page();
  // The frame is of the host's origin, the page of another: a frame's prompt is not shown.
  RunScript(page, QString::fromStdString("loadFrame(" + Quoted(Web("alerts.html?n=2&kind=prompt")) + ")"));
  ASSERT_TRUE(PumpUntil([&] { return testsupport::Contains(RuntimeLog(), "Script dialog of a frame of "); }));
  PumpFor(500ms);
  EXPECT_TRUE(prompts.empty());
  const QVariant unanswered = RunScript(page, "prompt(new Array(1000001).join('p'))");
  EXPECT_TRUE(unanswered.isNull());
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].size(), 3001);
  EXPECT_EQ(prompts[0].toStdString(), std::string(3000, 'p') + "…");
  for (int i = 0; i < 3; ++i) RunScript(page, "prompt('again')");
  EXPECT_EQ(prompts.size(), 3u) << "the fourth in a row is not shown";
  EXPECT_TRUE(CloseWindow(window));
}

// As browsers' rule for multiple automatic downloads: after one save dialog, a page adding
// frames of attachments by the dozen raises no other until the user acts.
TEST_F(HostileWindows, DownloadsWithoutTheUserStopAfterTheFirstUntilTheUserClicks) {
  const std::string refused = "refused until the user acts";
  const size_t loggedBefore = Occurrences(RuntimeLog(), refused);
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "downloads.html");
  ASSERT_TRUE(window);
  CKWWebPage* page = BrowserOf(window)->Page();
  {
    testsupport::CUiThreadWatch ui;
    RunScript(page, "frames('attachment.bin', 25)");
    ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE, 25));
    PumpFor(500ms);
    EXPECT_LT(ui.Longest(), kUiAnswers);
  }
  EXPECT_EQ(SaveDialogsShown(), 1);
  for (const CHeard& state : target.Of(WM_BROWSER_DOWNLOAD_STATE)) EXPECT_EQ(state.lParam, 0);
  EXPECT_EQ(Occurrences(RuntimeLog(), refused) - loggedBefore, 1u) << "logged once";
  // The user's click saves again, once.
  Click(page, "save");
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE, 26));
  EXPECT_EQ(SaveDialogsShown(), 2);
  RunScript(page, "frames('attachment.bin', 3)");
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE, 29));
  EXPECT_EQ(SaveDialogsShown(), 2);
  EXPECT_EQ(Occurrences(RuntimeLog(), refused) - loggedBefore, 2u);
  // The host's own load of an attachment is offered too.
  window->LoadURL(win32::Utf8ToWide(OtherOrigin("attachment.bin?host")).c_str(), nullptr);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE, 30));
  EXPECT_EQ(SaveDialogsShown(), 3);
  EXPECT_TRUE(CloseWindow(window));
}

// A console line of another origin stays one record of that origin: its line ends cannot
// write a record of the host's page, nor its escape sequences reach a terminal.
TEST_F(HostileWindows, AConsoleLineIsOneRecordWithItsControlCharactersEscaped) {
  const std::string log = testsupport::ProgramCopyFolder() + "/Logs/cef_console.log";
  CEventTarget target;
  CKWChromeWnd* window = OpenHostile(target, "bridge.html");
  ASSERT_TRUE(window);
  const std::string forged = "\rSource: " + Web("window.html") + "\rLine: 1\r-----------------------\r";
  RunScript(BrowserOf(window)->Page(),
            QString::fromStdString("console.log(" + Quoted("forged" + forged + "Message: \x1b]2;owned\x07") + ")"));
  const std::string escaped = "Message: forged\\rSource: " + Web("window.html") +
                              "\\rLine: 1\\r-----------------------\\rMessage: \\x1b]2;owned\\x07\rSource: ";
  EXPECT_TRUE(PumpUntil([&] { return testsupport::Contains(testsupport::ReadFile(log), escaped); }))
      << testsupport::ReadFile(log);
  const std::string records = testsupport::ReadFile(log);
  EXPECT_FALSE(testsupport::Contains(records, forged));
  EXPECT_FALSE(testsupport::Contains(records, "\x1b"));
  EXPECT_TRUE(CloseWindow(window));
}

// The page names its file as it likes: a name the file system would refuse (with the engine's
// ".download" while it works) is shortened, keeping its extension and whole characters.
TEST_F(HostileWindows, AnOverLongNameIsSavedShortened) {
  const auto percentEncoded = [](const std::string& utf8) {
    std::string encoded;
    for (unsigned char c : utf8) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
    return encoded;
  };
  std::string chinese;
  for (int i = 0; i < 90; ++i) chinese += "中";
  const struct {
    std::string offered;
    std::string saved;
  } cases[] = {
      {chinese + ".pdf", chinese.substr(0, 80 * 3) + ".pdf"},            // 274 bytes
      {std::string(251, 'a') + ".bin", std::string(242, 'a') + ".bin"},  // 255 bytes
  };
  m_folder.Write("dialogs.txt", "IDOK\nIDOK\n");
  for (const auto& c : cases) {
    const std::string disposition = "attachment; filename*=UTF-8''" + percentEncoded(c.offered);
    ASSERT_TRUE(s_server->SetScript(R"({"rules":[{"path":"/web/attachment.bin","query":"long",)"
                                    R"("headers":{"Content-Disposition":")" +
                                    disposition + R"("}}]})"));
    CEventTarget target;
    CKWChromeWnd* window = OpenHostile(target, "bridge.html");
    ASSERT_TRUE(window);
    RunScript(BrowserOf(window)->Page(),
              QString::fromStdString("location.href = " + Quoted(OtherOrigin("attachment.bin?long"))));
    ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE));
    EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[0].lParam, 1) << c.saved.size();
    EXPECT_EQ(testsupport::ReadFile(m_homeFolder / "Documents" / std::filesystem::u8path(c.saved)),
              "attachment bytes\n");
    EXPECT_TRUE(CloseWindow(window));
  }
  s_server->SetScript(R"({"rules":[]})");
}

}  // namespace
