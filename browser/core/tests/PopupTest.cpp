// Popups and what pages do beyond their window: the DPI popups are sized by, popups joining
// their handler, downloads, keys, the context menu, developer tools, mail links, script
// dialogs and find.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QWebEngineFindTextResult>
#include <QScreen>
#include <QTest>
#include <QWebEngineView>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CKWClientHandler.h"
#include "MonitorDpi.h"
#include "UrlCatcher.h"
#include "WindowTestSupport.h"
#include "platform/win32/paths.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

namespace {

using namespace core_testing;
namespace fs = std::filesystem;

std::wstring W(const std::string& text) { return win32::Utf8ToWide(text); }

// A picture of `widget` in build/tests/browser-output/, for people to look at; a web view is
// taken once it has painted its page.
bool SaveShot(QWidget* widget, const char* name, bool webPage) {
  if (!widget) return false;
  QImage shot;
  const bool painted = PumpUntil(
      [&] {
        PumpFor(std::chrono::milliseconds(100));  // a grab right after painting can still be blank
        shot = widget->grab().toImage();
        const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        return !webPage || (middle != QColor(Qt::white) && middle != QColor(Qt::black));
      },
      std::chrono::seconds(20));
  return shot.save(testsupport::OutputFolder("browser") + "/" + name) && painted;
}

TEST(PopupDpi, IsTheEffectiveDpiOfTheScreenAtTheTopLeftMeasuredOnce) {
  core_testing::EnsureApplication();
  // The offscreen screen's logical DPI is 100 unless QT_FONT_DPI sets it (a run at 144 too).
  if (const char* fontDpi = std::getenv("QT_FONT_DPI")) {
    EXPECT_EQ(GetCachedMonitorDpi(), std::atoi(fontDpi));
  }
  const int screenDpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
  EXPECT_EQ(GetCachedMonitorDpi(), screenDpi);
  EXPECT_EQ(GetCachedMonitorDpi(), screenDpi) << "kept for the process";
}

// The page names the file: the name offered is its last component, as a browser makes it safe:
// nothing hidden (a Documents folder may be the home folder, where ".bashrc" would replace the
// shell's own), no control or direction-changing characters, no name Windows reserves.
TEST(DownloadPath, IsTheNamesLastComponentMadeSafeInTheDocumentsFolder) {
  const testsupport::CTempFolder homeFolder("browser-home");
  const testsupport::CScopedEnv homeVariable("HOME", homeFolder.Native());
  const std::string home = homeFolder.Native();
  const std::wstring documents = win32::FromNativePath(home + "/Documents");
  const struct {
    std::wstring suggested;
    std::wstring name;
    // clang-format off
  } cases[] = {
      {L"report.csv",                 L"report.csv"},
      {L"..\\..\\evil.exe",           L"evil.exe"},
      {L"a/b/../c.txt",               L"c.txt"},
      {L"..",                         L"download"},
      {L"",                           L"download"},
      {L".bashrc",                    L"bashrc"},           // never a hidden file
      {L"...profile",                 L"profile"},
      {L"a/.ssh",                     L"ssh"},
      {L" .x. ",                      L"x"},
      {L"report.pdf.",                L"report.pdf"},
      {L"tab\there.txt",              L"tab_here.txt"},     // control characters
      {L"nul\x01\x7f\x85.txt",          L"nul___.txt"},
      {L"invoice\u202Efdp.exe",       L"invoice_fdp.exe"},  // shown as "invoiceexe.pdf" otherwise
      {L"a\u200Bb\u2066c\u2069\uFEFF.txt", L"a_b_c__.txt"},
      {L"a<b>c:d\"e|f?g*h.txt",       L"a_b_c_d_e_f_g_h.txt"},
      {L"CON",                        L"_CON"},
      {L"con.txt",                    L"_con.txt"},
      {L"Lpt9.log",                   L"_Lpt9.log"},
      {L"com0.txt",                   L"com0.txt"},
      {L"desktop.ini",                L"_desktop.ini"},
      {L"console.txt",                L"console.txt"},
      {L"报表 2024.xls",              L"报表 2024.xls"},
      // Cut at whole characters to what the file system takes with the engine's ".download"
      // (246 bytes of UTF-8), the extension kept.
      {std::wstring(90, L'中') + L".pdf",      std::wstring(80, L'中') + L".pdf"},
      {std::wstring(251, L'a') + L".bin",      std::wstring(242, L'a') + L".bin"},
      {std::wstring(246, L'a'),                std::wstring(246, L'a')},
      {std::wstring(247, L'a'),                std::wstring(246, L'a')},
      {std::wstring(70, L'\U0001F600') + L".txt", std::wstring(60, L'\U0001F600') + L".txt"},
      {L"x." + std::wstring(300, L'e'),       L"x." + std::wstring(244, L'e')},  // no extension that long
      {L"ab" + std::wstring(250, L' ') + L"c", L"ab"},                            // no blank at the end
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(CKWClientHandler::GetDownloadPath(c.suggested), documents + L"\\" + c.name) << c.suggested;
  EXPECT_TRUE(fs::is_directory(home + "/Documents")) << "made when missing";
}

class Popup : public BridgeTest {
 protected:
  // A browser window showing popup.html in `target`.
  CKWChromeWnd* OpenMain(CEventTarget& target, const std::string& page = "popup.html") {
    CKWChromeWnd* window = MakeWindow(target);
    if (!window || window->LoadURL(W(Web(page)).c_str(), nullptr) != CEF_LOAD_URL_CREATING ||
        !target.WaitFor(WM_BROWSER_LOADING_DONE))
      return nullptr;
    return window;
  }
  // The page opens `url`; the popup the handler lists, once it is created.
  static CEngineBrowserRef OpenPopup(CKWChromeWnd* window, const std::string& url) {
    CKWClientHandler& handler = *window->ClientHandler();
    const size_t before = handler.GetPopups().size();
    RunScript(BrowserOf(window)->Page(), QString::fromStdString("openPopup(" + Quoted(url) + ")"));
    if (!PumpUntil([&] { return handler.GetPopups().size() > before; })) return nullptr;
    return handler.GetPopups().back();
  }
  static std::wstring WindowText(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
  }
  std::string TempScript(const std::string& name, const std::string& lines) const {
    m_scripts.Write(name, lines);
    return m_scripts.Native(name);
  }
  const testsupport::CTempFolder m_scripts{"browser-popup"};
};

TEST_F(Popup, OpensCentredOnTheEventTargetSizedByTheDpiOwnedWithTheIcon) {
  CEventTarget target;
  MoveWindow(target.Handle(), 1000, 700, 800, 600, TRUE);  // the popup stays off the screen's negative side
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  CEngineBrowserRef popup = OpenPopup(window, Web("title.html"));
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->IsPopup());
  HWND host = popup->GetWindowHandle();
  const float scale = static_cast<float>(GetCachedMonitorDpi()) / 96.f;
  const int width = static_cast<int>(scale * 1040.f), height = static_cast<int>(scale * 600.f);
  if (GetCachedMonitorDpi() == 144) {
    EXPECT_EQ(width, 1560);
  }
  RECT owner{}, rect{};
  GetWindowRect(target.Handle(), &owner);
  GetWindowRect(host, &rect);
  EXPECT_EQ(rect.right - rect.left, width);
  EXPECT_EQ(rect.bottom - rect.top, height);
  EXPECT_EQ(rect.left, owner.left + (owner.right - owner.left) / 2 - width / 2);
  EXPECT_EQ(rect.top, owner.top + (owner.bottom - owner.top) / 2 - height / 2);
  EXPECT_EQ(GetWindow(host, GW_OWNER), target.Handle());
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(host, GWL_STYLE)), 0x16CF0000u);
  EXPECT_FALSE(win32::WidgetFromHandle(host)->windowIcon().isNull());
  EXPECT_EQ(CKWClientHandler::ProcessBrowserCount(), 2);
  // The popup's title is its page's.
  EXPECT_TRUE(PumpUntil([&] { return WindowText(host) == L"新标题 Changed title"; }));
  if (GetCachedMonitorDpi() != 144) {
    EXPECT_TRUE(SaveShot(popup->Page()->view(), "popup.png", false));  // a white page
  }
  EXPECT_TRUE(CloseWindow(window));
  EXPECT_EQ(CKWClientHandler::ProcessBrowserCount(), 0);
}

TEST_F(Popup, AWindowWithoutAnAddressShowsWhatThePageWroteAndEveryPopupGoesWhenClosed) {
  CEventTarget target;
  MoveWindow(target.Handle(), 1000, 700, 800, 600, TRUE);
  CKWChromeWnd* window = OpenMain(target, "schemes.html");
  ASSERT_TRUE(window);
  CKWClientHandler& handler = *window->ClientHandler();
  CKWWebPage* page = BrowserOf(window)->Page();
  const size_t pages = CKWWebPage::LivePages().size();
  ASSERT_TRUE(RunScript(page, "writePopup('写的 written')").toBool());
  ASSERT_TRUE(PumpUntil([&] { return handler.GetPopups().size() == 1; }));
  CEngineBrowserRef popup = handler.GetPopups().back();
  HWND host = popup->GetWindowHandle();
  EXPECT_TRUE(PumpUntil([&] { return WindowText(host) == L"写的 written"; }));
  // Placed as any popup: centred on the event target, sized by the DPI, owned by it.
  const float scale = static_cast<float>(GetCachedMonitorDpi()) / 96.f;
  const int width = static_cast<int>(scale * 1040.f), height = static_cast<int>(scale * 600.f);
  RECT owner{}, rect{};
  GetWindowRect(target.Handle(), &owner);
  GetWindowRect(host, &rect);
  EXPECT_EQ(rect.right - rect.left, width);
  EXPECT_EQ(rect.left, owner.left + (owner.right - owner.left) / 2 - width / 2);
  EXPECT_EQ(rect.top, owner.top + (owner.bottom - owner.top) / 2 - height / 2);
  EXPECT_EQ(GetWindow(host, GW_OWNER), target.Handle());
  EXPECT_TRUE(IsWindowVisible(host));
  EXPECT_EQ(RunScript(popup->Page(), "document.body.textContent").toString(), QStringLiteral("写的 written"));
  if (GetCachedMonitorDpi() != 144) {
    EXPECT_TRUE(SaveShot(popup->Page()->view(), "written-popup.png", false));
  }
  // The user closes it: its page goes now, not when the engine shuts down.
  PostMessageW(host, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return handler.GetPopups().empty(); }));
  EXPECT_TRUE(PumpUntil([&] { return CKWWebPage::LivePages().size() == pages; }));
  // So does one its page closes, at once or later, with an address or without.
  const auto allGone = [&] { return handler.GetPopups().empty() && CKWWebPage::LivePages().size() == pages; };
  for (const char* script : {"window.open().close(); true", "window.open('title.html').close(); true"}) {
    RunScript(page, script);
    EXPECT_TRUE(PumpUntil(allGone)) << script;
  }
  RunScript(page, "window.blank = window.open(); true");
  ASSERT_TRUE(PumpUntil([&] { return handler.GetPopups().size() == 1; }));
  RunScript(page, "window.blank.close(); true");
  EXPECT_TRUE(PumpUntil(allGone));
  EXPECT_TRUE(CloseWindow(window));
}

// A target the engine blocks opens nothing; nor does a page whose window's host left it without
// an event target (a popup would have no owner to sit on).
TEST_F(Popup, ABlockedTargetOrNoEventTargetOpensNothing) {
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  RunScript(BrowserOf(window)->Page(), "openPopup('about:blank#blocked')");
  CKWChromeWnd* untargeted = MakeWindow(target);
  ASSERT_TRUE(untargeted);
  untargeted->SetParentHandle(nullptr);
  ASSERT_EQ(untargeted->LoadURL(W(Web("popup.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(PumpUntil([&] { return BrowserOf(untargeted) && !BrowserOf(untargeted)->IsLoading(); }));
  RunScript(BrowserOf(untargeted)->Page(), QString::fromStdString("openPopup(" + Quoted(Web("title.html")) + ")"));
  PumpFor(std::chrono::milliseconds(1500));
  EXPECT_TRUE(window->ClientHandler()->GetPopups().empty());
  EXPECT_TRUE(untargeted->ClientHandler()->GetPopups().empty());
  EXPECT_TRUE(CloseWindow(untargeted));
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Popup, ATitleSetByTheMainPageGoesToTheNextPopupOnly) {
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  RunScript(BrowserOf(window)->Page(), "windowexternal.SetOpenTitle('我的窗口')");
  ASSERT_TRUE(PumpUntil([&] { return window->ClientHandler()->GetPopupTitles().size() == 1; }));
  CEngineBrowserRef first = OpenPopup(window, Web("title.html"));
  CEngineBrowserRef second = OpenPopup(window, Web("title.html"));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(PumpUntil([&] { return WindowText(second->GetWindowHandle()) == L"新标题 Changed title"; }));
  EXPECT_EQ(WindowText(first->GetWindowHandle()), L"我的窗口");
  EXPECT_TRUE(CloseWindow(window));
}

// A popup that starts a download leaves the screen once the user has taken the download, and
// closes however the download ends: saved, cancelled in the save dialog, refused, stopped.
TEST_F(Popup, AnAttachmentInAPopupHidesItOnceTakenAndClosesItHoweverItEnds) {
  const testsupport::CTempFolder homeFolder("browser-home");
  const testsupport::CScopedEnv homeVariable("HOME", homeFolder.Native());
  const std::string home = homeFolder.Native();
  const testsupport::CScopedEnv dialogsVariable("PLATFORM_FILEDIALOG_SCRIPT",
                                                TempScript("dialogs.txt", "IDOK\nIDCANCEL\nIDOK\n"));
  ASSERT_TRUE(s_server->SetScript(R"({"rules":[{"path":"/web/attachment.bin","query":"slow","rate":8}]})"));
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  CKWClientHandler& handler = *window->ClientHandler();
  QWidget* mainView = BrowserOf(window)->Page()->view()->focusProxy();
  // Opens a popup that goes to the attachment; the download's end is the `nth` heard.
  const auto download = [&](const std::string& attachment, size_t nth) -> CEngineBrowserRef {
    CEngineBrowserRef popup = OpenPopup(window, Web("slow.html"));
    if (!popup) return nullptr;
    RunScript(popup->Page(), QString::fromStdString("location.href = " + Quoted(Web(attachment))));
    return target.WaitFor(WM_BROWSER_DOWNLOAD_STATE, nth) ? popup : nullptr;
  };
  const auto closed = [&] { return PumpUntil([&] { return handler.GetPopups().empty(); }); };
  CEngineBrowserRef popup = download("attachment.bin", 1);
  ASSERT_TRUE(popup);
  EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[0].wParam, static_cast<WPARAM>(popup->GetIdentifier()));
  EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[0].lParam, 1);
  EXPECT_EQ(ReadFile(home + "/Documents/attachment.bin"), "attachment bytes\n");
  EXPECT_TRUE(closed()) << "saved";

  // Without the user a second download is refused, and its popup goes too.
  popup = download("attachment.bin", 2);
  ASSERT_TRUE(popup);
  EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[1].wParam, static_cast<WPARAM>(popup->GetIdentifier()));
  EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[1].lParam, 0);
  EXPECT_TRUE(closed()) << "refused";

  // The user acts; the save dialog is cancelled: nothing left running out of sight.
  QTest::mouseClick(mainView, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  popup = download("attachment.bin", 3);
  ASSERT_TRUE(popup);
  EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[2].lParam, 0);
  EXPECT_TRUE(closed()) << "cancelled";

  // A slow body: the popup hides once the download is taken, and closes at its end.
  QTest::mouseClick(mainView, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  popup = OpenPopup(window, Web("slow.html"));
  ASSERT_TRUE(popup);
  const HWND host = popup->GetWindowHandle();
  EXPECT_TRUE(IsWindowVisible(host));
  RunScript(popup->Page(), QString::fromStdString("location.href = " + Quoted(Web("attachment.bin?slow"))));
  EXPECT_TRUE(PumpUntil([&] { return IsWindow(host) && !IsWindowVisible(host); })) << "hidden while it downloads";
  EXPECT_EQ(handler.GetPopups().size(), 1u);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE, 4));
  EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[3].lParam, 1);
  EXPECT_TRUE(closed()) << "saved slowly";
  s_server->SetScript(R"({"rules":[]})");
  EXPECT_TRUE(CloseWindow(window));
}

std::vector<std::pair<UINT, WPARAM>> KeysHeard(const CEventTarget& target) {
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const CHeard& heard : target.m_heard)
    if (heard.message == WM_KEYDOWN || heard.message == WM_KEYUP || heard.message == WM_CHAR)
      keys.emplace_back(heard.message, heard.wParam);
  return keys;
}

CEngineKeyEvent Key(EngineKeyEventType type, int key, int modifiers = 0, bool editable = false) {
  CEngineKeyEvent event;
  event.type = type;
  event.windowsKeyCode = key;
  event.modifiers = modifiers;
  event.focusOnEditableField = editable;
  return event;
}

constexpr auto kDown = EngineKeyEventType::kRawKeyDown;
constexpr auto kUp = EngineKeyEventType::kKeyUp;
constexpr auto kChar = EngineKeyEventType::kChar;

TEST_F(Popup, TheMainBrowsersKeysArePostedToTheBrowserWindowExceptTheEnginesOwn) {
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  CKWClientHandler& handler = *window->ClientHandler();
  CEngineBrowserRef main = BrowserOf(window);
  const struct {
    CEngineKeyEvent event;
    bool handled;
  } cases[] = {
      {Key(kDown, 116), true},         // F5: swallowed, no reload
      {Key(kDown, 115), false},        // F4
      {Key(kDown, 123), false},        // F12
      {Key(kDown, VK_BACK), true},     // posted, and no going back
      {Key(kDown, VK_ESCAPE), false},  // the main browser's Escape is forwarded
      {Key(kUp, VK_ESCAPE), false},
      {Key(kChar, 'a'), false},
      {Key(kDown, 'F', kEventFlagControlDown), false},  // Ctrl+F in the main browser: a key
      {Key(kDown, 'Q', 0, true), false},                // typed into a field: left alone
  };
  for (const auto& c : cases) EXPECT_EQ(handler.OnKeyEvent(main, c.event), c.handled) << c.event.windowsKeyCode;
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, 115},     {WM_KEYDOWN, 123}, {WM_KEYDOWN, VK_BACK}, {WM_KEYDOWN, VK_ESCAPE},
      {WM_KEYUP, VK_ESCAPE}, {WM_CHAR, 'a'},    {WM_KEYDOWN, 'F'}};
  EXPECT_TRUE(PumpUntil([&] { return KeysHeard(target).size() >= expected.size(); }));
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_EQ(KeysHeard(target), expected);
  // A real key the page leaves alone takes the same way: the view, the content window, the
  // handler, the browser window, the event target.
  target.m_heard.clear();
  QWidget* input = BrowserOf(window)->Page()->view()->focusProxy();
  ASSERT_TRUE(input);
  QTest::keyClick(input, Qt::Key_F4);
  EXPECT_TRUE(PumpUntil([&] { return !KeysHeard(target).empty(); }));
  EXPECT_EQ(KeysHeard(target)[0], (std::pair<UINT, WPARAM>{WM_KEYDOWN, 115}));
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Popup, EscapeClosesAPopupOnReleaseAndCtrlShiftEOpensDevToolsWithExactFlags) {
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  CKWClientHandler& handler = *window->ClientHandler();
  CEngineBrowserRef popup = OpenPopup(window, Web("title.html"));
  ASSERT_TRUE(popup);
  EXPECT_FALSE(handler.OnKeyEvent(popup, Key(kDown, VK_ESCAPE)));
  EXPECT_FALSE(handler.OnKeyEvent(popup, Key(kDown, 'F', kEventFlagControlDown))) << "not a PDF";
  // With caps lock the flags are no longer exactly Shift + Control.
  EXPECT_FALSE(
      handler.OnKeyEvent(popup, Key(kDown, 'E', kEventFlagShiftDown | kEventFlagControlDown | kEventFlagCapsLockOn)));
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(handler.GetPopups().size(), 1u);
  EXPECT_TRUE(handler.OnKeyEvent(popup, Key(kDown, 'E', kEventFlagShiftDown | kEventFlagControlDown)));
  ASSERT_TRUE(PumpUntil([&] { return handler.GetPopups().size() == 2; }));
  HWND tools = handler.GetPopups().back()->GetWindowHandle();
  EXPECT_EQ(WindowText(tools), L"DevTools");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(tools, GWL_STYLE)), 0x16CF0000u);
  EXPECT_EQ(GetWindow(tools, GW_OWNER), popup->GetWindowHandle());
  RECT rect{};
  GetWindowRect(tools, &rect);
  EXPECT_GT(rect.right - rect.left, 100) << "sized by the system";
  EXPECT_TRUE(SaveShot(handler.GetPopups().back()->Page()->view(), "devtools.png", true));
  EXPECT_TRUE(handler.OnKeyEvent(BrowserOf(window), Key(kDown, 'E', kEventFlagShiftDown | kEventFlagControlDown)));
  ASSERT_TRUE(PumpUntil([&] { return handler.GetPopups().size() == 3; }));
  EXPECT_TRUE(handler.OnKeyEvent(popup, Key(kUp, VK_ESCAPE)));
  EXPECT_TRUE(PumpUntil([&] {
    return std::find(handler.GetPopups().begin(), handler.GetPopups().end(), popup) == handler.GetPopups().end();
  }));
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Popup, OneCtrlShiftEPressOpensOneDevToolsWindowAndTheNextShowsItAgain) {
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  CKWClientHandler& handler = *window->ClientHandler();
  QWidget* input = BrowserOf(window)->Page()->view()->focusProxy();
  QTest::keyClick(input, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);  // down and up
  ASSERT_TRUE(PumpUntil([&] { return handler.GetPopups().size() == 1; }));
  PumpFor(std::chrono::milliseconds(1000));
  EXPECT_EQ(handler.GetPopups().size(), 1u);
  CEngineBrowserRef tools = handler.GetPopups().front();
  ShowWindow(tools->GetWindowHandle(), SW_HIDE);
  QTest::keyClick(input, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(tools->GetWindowHandle()) != FALSE; }));
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_EQ(handler.GetPopups().size(), 1u);
  EXPECT_EQ(handler.GetPopups().front(), tools);
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Popup, TheContextMenuLosesViewSourceAndGainsReload) {
  testbed::CTestbedProcess& server = *s_server;
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  CEngineBrowserRef main = BrowserOf(window);
  QWidget* input = main->Page()->view()->focusProxy();
  QTest::mouseClick(input, Qt::RightButton, Qt::NoModifier, QPoint(200, 300));
  QMenu* menu = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
  const QList<QAction*> actions = menu->actions();
  ASSERT_GE(actions.size(), 2);
  EXPECT_FALSE(actions.contains(main->Page()->action(QWebEnginePage::ViewSource)));
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(actions.back()->text(), QString::fromUtf8("刷新"));
  const auto requests = [&] {
    size_t n = 0;
    for (const std::string& line : server.LogLines()) n += line.find("\"/web/popup.html\"") != std::string::npos;
    return n;
  };
  const size_t before = requests();
  actions.back()->trigger();
  menu->close();
  EXPECT_TRUE(PumpUntil([&] { return requests() == before + 1; })) << "reloaded";
  // An empty menu stays empty.
  QMenu empty;
  CContextMenuModel model(&empty, main->Page());
  window->ClientHandler()->OnBeforeContextMenu(main, kContextMenuTypePage, model);
  EXPECT_EQ(model.GetCount(), 0);
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Popup, AMailLinkGoesToTheDesktopAndScriptDialogsAreBoxesCaptioned) {
  CUrlCatcher catcher;
  QDesktopServices::setUrlHandler("mailto", &catcher, "open");
  const std::string transcript = m_scripts.Native("boxes.jsonl");
  const testsupport::CScopedEnv answersVariable("PLATFORM_MESSAGEBOX_SCRIPT",
                                                TempScript("answers.txt", "IDOK\nIDCANCEL\n"));
  const testsupport::CScopedEnv transcriptVariable("PLATFORM_MESSAGEBOX_TRANSCRIPT", transcript);
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  CKWWebPage* page = BrowserOf(window)->Page();
  const QUrl before = page->url();
  // A click of the user's (the engine hands a mail address to the desktop only then).
  const QVariantList at = RunScript(page,
                                    "(function () { var r = document.getElementById('mail').getBoundingClientRect();"
                                    " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                              .toList();
  ASSERT_EQ(at.size(), 2);
  QTest::mouseClick(page->view()->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(at[0].toInt(), at[1].toInt()));
  ASSERT_TRUE(PumpUntil([&] { return !catcher.m_urls.empty(); }));
  EXPECT_EQ(catcher.m_urls[0].toString(), QStringLiteral("mailto:someone@example.com?subject=hello"));
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(page->url(), before) << "the page stays";
  QDesktopServices::unsetUrlHandler("mailto");

  RunScript(page, "alert('注意')");
  EXPECT_EQ(RunScript(page, "ask('sure?')").toBool(), false) << "answered IDCANCEL";
  const std::string boxes = ReadFile(transcript);
  EXPECT_NE(boxes.find("\"caption\":\"提示\",\"text\":\"注意\""), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("\"text\":\"sure?\""), std::string::npos) << boxes;
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Popup, TheFindDialogOfAPdfPopupClosesWithThePopup) {
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  CKWClientHandler& handler = *window->ClientHandler();
  CEngineBrowserRef popup = OpenPopup(window, Web("title.html?doc.pdf"));
  ASSERT_TRUE(popup);
  ASSERT_TRUE(PumpUntil([&] { return !popup->IsLoading(); }));
  // The user's Ctrl+F in the page, pressed again while the page does not take keys yet (its
  // renderer hands unhandled keys back only once it runs).
  ASSERT_TRUE(PumpUntil([&] {
    if (CFindInPage::CurrentFindDialog()) return true;
    if (QWidget* proxy = popup->Page()->view()->focusProxy()) QTest::keyClick(proxy, Qt::Key_F, Qt::ControlModifier);
    return false;
  }));
  const HWND dialog = CFindInPage::CurrentFindDialog();
  EXPECT_EQ(handler.GetFindInPage().Target(), popup->GetWindowHandle());
  // The popup closes: its dialog goes with it, nothing left searching nothing.
  PostMessageW(popup->GetWindowHandle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return handler.GetPopups().empty(); }));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(CFindInPage::CurrentFindDialog(), nullptr);
  EXPECT_EQ(handler.GetFindInPage().Dialog(), nullptr);
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Popup, CtrlFInAPdfPopupFindsInItsPage) {
  CEventTarget target;
  CKWChromeWnd* window = OpenMain(target);
  ASSERT_TRUE(window);
  MoveWindow(target.Handle(), 1000, 700, 800, 600, TRUE);
  CKWClientHandler& handler = *window->ClientHandler();
  // An HTML page at a URL that ends ".pdf": the engine's PDF viewer is not needed.
  CEngineBrowserRef popup = OpenPopup(window, Web("title.html?doc.pdf"));
  ASSERT_TRUE(popup);
  ASSERT_TRUE(PumpUntil([&] { return !popup->IsLoading(); }));
  HWND host = popup->GetWindowHandle();
  EXPECT_TRUE(handler.OnKeyEvent(popup, Key(kDown, 'F', kEventFlagControlDown)));
  HWND dialog = CFindInPage::CurrentFindDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog, handler.GetFindInPage().Dialog());
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), handler.GetFindInPage().HiddenWindow());
  RECT popupRect{}, dialogRect{};
  GetWindowRect(host, &popupRect);
  GetWindowRect(dialog, &dialogRect);
  EXPECT_EQ(dialogRect.left, popupRect.left + 20);
  EXPECT_EQ(dialogRect.top, popupRect.top + (popupRect.bottom - popupRect.top) / 4);

  EXPECT_TRUE(SaveShot(win32::WidgetFromHandle(dialog), "find-dialog.png", false));
  // A new text first stops the last search, which answers at once with no matches; the engine's
  // answer to the search itself comes second.
  std::vector<int> results;
  QObject::connect(popup->Page(), &QWebEnginePage::findTextFinished,
                   [&](const QWebEngineFindTextResult& result) { results.push_back(result.numberOfMatches()); });
  QWidget* widget = win32::WidgetFromHandle(dialog);
  auto* text = widget->findChild<QLineEdit*>("text");
  auto* matchCase = widget->findChild<QCheckBox*>("matchCase");
  ASSERT_TRUE(text && matchCase);
  const struct {
    const char* text;
    bool matchCase;
    int matches;
  } finds[] = {{"changes", true, 1}, {"CHANGES", true, 0}, {"Changes", false, 1}, {"page", false, 1}};
  for (const auto& f : finds) {
    results.clear();
    text->setText(f.text);
    matchCase->setChecked(f.matchCase);
    SetActiveWindow(dialog);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == dialog; }, std::chrono::seconds(10)));
    PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);  // Enter, through the hook
    EXPECT_TRUE(PumpUntil([&] { return results.size() >= 2; })) << f.text;
    EXPECT_EQ(results.size() < 2 ? -1 : results[1], f.matches) << f.text;
  }
  // Ctrl+F again: the dialog is shown again, then the cancel posted before it closes it.
  EXPECT_TRUE(handler.OnKeyEvent(popup, Key(kDown, 'F', kEventFlagControlDown)));
  EXPECT_EQ(CFindInPage::CurrentFindDialog(), dialog);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(CFindInPage::CurrentFindDialog(), nullptr);
  EXPECT_EQ(handler.GetFindInPage().Dialog(), nullptr);
  EXPECT_EQ(GetFocus(), host) << "the focus goes back to the popup";
  // Escape through the hook closes a new dialog.
  EXPECT_TRUE(handler.OnKeyEvent(popup, Key(kDown, 'F', kEventFlagControlDown)));
  dialog = CFindInPage::CurrentFindDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(win32::WidgetFromHandle(dialog)->findChild<QLineEdit*>("text")->text(), QStringLiteral("page"))
      << "the text of the earlier dialog";
  SetActiveWindow(dialog);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == dialog; }, std::chrono::seconds(10)));
  PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
  EXPECT_NE(RuntimeLog().find("VK_ESCAPE Close FindWindow"), std::string::npos);
  EXPECT_TRUE(CloseWindow(window));
}

}  // namespace
