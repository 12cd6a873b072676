// Browser windows as hosts use them: loads and their results, the page's events at the event
// target, script calls, keys and the close protocol, against pages of the testbed.
#include <QApplication>
#include <QTest>
#include <QWebEngineView>

#include <algorithm>

#include "KWBrowserLoader.h"
#include "LiveBrowserRegistry.h"
#include "WindowTestSupport.h"

namespace {

using namespace core_testing;

// Converts the UTF-8 addresses built by Web() into the wide strings that the window's calls take.
std::wstring W(const std::string& text) { return win32::Utf8ToWide(text); }

bool Registered(CChromeWndInterface* window) {
  LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
  std::lock_guard<std::mutex> lock(registry.m_mutex);
  return std::find(registry.m_windows.begin(), registry.m_windows.end(), window) != registry.m_windows.end();
}

size_t IndexOf(const std::vector<UINT>& messages, UINT message) {
  return std::find(messages.begin(), messages.end(), message) - messages.begin();
}

// Before the engine runs (this suite runs first), a load makes no browser and registers
// nothing, and the window may go at once.
TEST(WindowWithoutEngine, TheFirstLoadFailsToCreateAndTheWindowClosesAtOnce) {
  // This suite has no fixture, so it builds the application itself.
  EnsureApplication();
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_TRUE(window);
  // Creation fails, so nothing is registered. A second load reports NOT_READY rather than trying
  // to create again, and the browser ID stays 0.
  EXPECT_EQ(window->LoadURL(L"http://127.0.0.1:9/", nullptr), CEF_LOAD_URL_CREATE_FAILED);
  EXPECT_FALSE(Registered(window));
  EXPECT_EQ(GetLiveBrowserCount(), 0);
  EXPECT_EQ(window->LoadURL(L"http://127.0.0.1:9/again", nullptr), CEF_LOAD_URL_NOT_READY);
  EXPECT_EQ(window->GetBrowserID(), 0);
  EXPECT_TRUE(window->SafeClose());
  delete window;
}

class Window : public BridgeTest {};

TEST_F(Window, TheFirstLoadCreatesALoadTooEarlyIsKeptAndRetriedOnce) {
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_TRUE(window);
  const std::wstring first = W(Web("title.html")), second = W(Web("window.html"));
  // A null URL is refused before anything is made, and no URL is kept to retry.
  EXPECT_EQ(window->LoadURL(nullptr, nullptr), CEF_LOAD_URL_NULL_URL);
  EXPECT_EQ(window->LoadFailedURL(), FALSE);
  // The window is registered and counted as soon as creation starts, before WM_BROWSER_CREATED
  // arrives.
  EXPECT_EQ(window->LoadURL(first.c_str(), nullptr), CEF_LOAD_URL_CREATING);
  EXPECT_TRUE(Registered(window));
  EXPECT_EQ(GetLiveBrowserCount(), 1);
  // A load made while the browser is still being created is kept, not dropped.
  EXPECT_EQ(window->LoadURL(second.c_str(), nullptr), CEF_LOAD_URL_NOT_READY);
  EXPECT_FALSE(window->HasBrowserCreated());

  ASSERT_TRUE(target.WaitFor(WM_BROWSER_CREATED));
  EXPECT_EQ(target.BrowserMessages().front(), WM_BROWSER_CREATED);
  EXPECT_TRUE(window->HasBrowserCreated());
  EXPECT_NE(window->GetBrowserID(), 0);
  // WM_BROWSER_CREATED carries the browser ID in its wParam.
  EXPECT_EQ(target.Of(WM_BROWSER_CREATED)[0].wParam, static_cast<WPARAM>(window->GetBrowserID()));
  // The kept URL is handed back exactly once. It reports TRUE on the first call after creation and
  // FALSE after that.
  EXPECT_EQ(window->LoadFailedURL(), TRUE);
  EXPECT_EQ(window->LoadFailedURL(), FALSE);
  // Exactly one LOAD_END shows that only the retried second address finished loading.
  ASSERT_TRUE(
      PumpUntil([&] { return target.Count(WM_BROWSER_LOAD_END) == 1 && target.Count(WM_BROWSER_LOADING_DONE); }));
  EXPECT_EQ(std::wstring(window->GetCurrentURL()), second);
  EXPECT_EQ(BrowserOf(window)->MainFrameURL(), second);
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR), 0u);  // the first load was ended by the second
  EXPECT_EQ(window->LoadURL(nullptr, nullptr), CEF_LOAD_URL_NULL_URL);
  // Once the browser exists, a load goes straight through and reports LOADED.
  EXPECT_EQ(window->LoadURL(first.c_str(), nullptr), CEF_LOAD_URL_LOADED);
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Window, APageReportsItsCreationTitleLoadEndAndStopThenLaterTitlesAndAddresses) {
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_EQ(window->LoadURL(W(Web("title.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE));
  const std::vector<UINT> order = target.BrowserMessages();
  EXPECT_EQ(order.front(), WM_BROWSER_CREATED);
  EXPECT_LT(IndexOf(order, WM_BROWSER_TITLE_CHANGED), IndexOf(order, WM_BROWSER_LOAD_END));
  EXPECT_LT(IndexOf(order, WM_BROWSER_LOAD_END), IndexOf(order, WM_BROWSER_LOADING_DONE));
  // The LOAD_END lParam carries the HTTP status of the main page.
  EXPECT_EQ(target.Of(WM_BROWSER_LOAD_END)[0].lParam, 200);
  const WPARAM id = static_cast<WPARAM>(window->GetBrowserID());
  for (const CHeard& heard : target.m_heard) {
    if (heard.message == WM_KILLFOCUS) continue;  // its wParam is the window losing the focus
    EXPECT_EQ(heard.wParam, id) << heard.message;
  }
  // Title messages pile up, so this scans every WM_BROWSER_TITLE_CHANGED heard so far, not just
  // the last one.
  const auto titled = [&](const std::wstring& title) {
    for (const CHeard& heard : target.Of(WM_BROWSER_TITLE_CHANGED))
      if (heard.text == title) return true;
    return false;
  };
  EXPECT_TRUE(titled(L"第一个标题 First title"));
  EXPECT_TRUE(PumpUntil([&] { return titled(L"新标题 Changed title"); }));

  // pushState changes the address without a new load. The test waits first for the new title and
  // then for GetCurrentURL to follow.
  BrowserOf(window)->ExecuteJavaScript(L"history.pushState({}, '', 'pushed.html?x=1'); document.title = 'pushed';");
  ASSERT_TRUE(PumpUntil([&] { return titled(L"pushed"); }));
  // GetCurrentURL can return null, so it is checked before a wstring is built from it.
  ASSERT_TRUE(PumpUntil(
      [&] { return window->GetCurrentURL() && std::wstring(window->GetCurrentURL()) == W(Web("pushed.html?x=1")); }));
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Window, AClickOnAPageButtonIsHeardAndTheFocusInThePageIsReported) {
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_EQ(window->LoadURL(W(Web("window.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE));
  CEngineBrowserRef browser = BrowserOf(window);
  // The host's top widget is made active before the click, so that input and focus changes reach
  // the page.
  QWidget* top = win32::WidgetFromHandle(target.Handle());
  top->activateWindow();
  QApplication::setActiveWindow(top);
  const QVariantList centre = RunScript(browser->Page(),
                                        "var r = document.getElementById('click').getBoundingClientRect();"
                                        "[r.left + r.width / 2, r.top + r.height / 2]")
                                  .toList();
  ASSERT_EQ(centre.size(), 2);
  const QPoint at(centre[0].toInt(), centre[1].toInt());
  // The click is repeated, with 200 ms of pumping after each one, until a click message is heard.
  // The focus proxy is looked up on each try because it may still be null.
  ASSERT_TRUE(PumpUntil([&] {
    if (QWidget* input = browser->Page()->view()->focusProxy()) QTest::mouseClick(input, Qt::LeftButton, {}, at);
    PumpFor(std::chrono::milliseconds(200));
    return target.Count(WM_BROWSER_CLICK_EVENT) > 0;
  }));
  EXPECT_EQ(target.Of(WM_BROWSER_CLICK_EVENT)[0].text, L"按钮 clicked");
  EXPECT_EQ(target.Of(WM_BROWSER_CLICK_EVENT)[0].wParam, static_cast<WPARAM>(window->GetBrowserID()));
  ASSERT_TRUE(target.WaitFor(WM_KILLFOCUS));
  // Losing focus in the page is reported with the content window as wParam and 0 as lParam.
  EXPECT_EQ(target.Of(WM_KILLFOCUS)[0].wParam, reinterpret_cast<WPARAM>(browser->GetContentWindow()));
  EXPECT_EQ(target.Of(WM_KILLFOCUS)[0].lParam, 0);

  // Eleven common calls: the texts of the last ten are still readable where they were posted.
  for (int i = 0; i < 11; ++i)
    RunScript(browser->Page(), QString("external.OnWebCallNativeJsCommon('call %1')").arg(i));
  // The test waits for all eleven calls, then checks calls 1 to 10 by reading each posted text
  // through its lParam pointer.
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_COMMON_CALL, 11));
  const std::vector<CHeard> calls = target.Of(WM_BROWSER_COMMON_CALL);
  for (int i = 1; i < 11; ++i)
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(calls[i].lParam)), L"call " + std::to_wstring(i));
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Window, AScriptCallHandsTheArgumentOverUnchangedAndRunsNothingElse) {
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_EQ(window->LoadURL(W(Web("window.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE));
  const int id = window->GetBrowserID();
  // Quotes, a newline, a closing script tag, a backslash, the two line-separator characters and
  // Chinese text must all reach echo unchanged.
  const std::wstring tricky = L"a'b\"c\n</script>\\ \r\u2028\u2029 中文";
  window->CallWebJavascriptFunction(id, L"echo", tricky.c_str());
  // An ID 1000 higher than this window's browser ID belongs to no browser here, and its call must
  // not reach this page.
  window->CallWebJavascriptFunction(id + 1000, L"echo", L"another browser");
  window->CallWebJavascriptFunction(id, L"echo", L"");
  window->CallWebJavascriptFunction(id, nullptr, L"no name");
  for (const wchar_t* name : {L"x;alert(1)", L"echo;echo", L"echo('z');echo", L"app..ui", L"1echo"})
    window->CallWebJavascriptFunction(id, name, L"bad name");
  window->CallWebJavascriptFunction(id, L"app.ui.echo", L"dotted");
  CKWWebPage* page = BrowserOf(window)->Page();
  // After two echoes arrive, a further 300 ms gives any wrongly accepted call time to show. The
  // expected list has only the tricky text and the dotted call. That means the empty argument, the
  // null name, the other ID and every malformed name produced nothing.
  ASSERT_TRUE(PumpUntil([&] { return RunScript(page, "window.echoed.length").toInt() >= 2; }));
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(RunScript(page, "window.echoed").toStringList(),
            (QStringList{QString::fromStdWString(tricky), QStringLiteral("dotted")}));
  EXPECT_NE(RuntimeLog().find("[x;alert(1)] is no function name"), std::string::npos);
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Window, PageKeysStopAtTheWindowOtherKeysCharactersAndFocusLossReachTheEventTarget) {
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  HWND hwnd = window->GetSafeHwnd();
  // Ten key-downs from 0x20 to 0x29 are posted. Only 0x20 and 0x29 must reach the target. The
  // navigation keys 0x21–0x28 (page up/down, end, home, arrows) stop at the window, and so does
  // the key-up of 0x25.
  for (WPARAM key = 0x20; key <= 0x29; ++key) PostMessageW(hwnd, WM_KEYDOWN, key, 0x10001);
  PostMessageW(hwnd, WM_KEYUP, 0x25, 0xC0010001);
  PostMessageW(hwnd, WM_KEYUP, 'A', 0xC0010001);
  PostMessageW(hwnd, WM_CHAR, L'中', 1);
  PostMessageW(hwnd, WM_KILLFOCUS, 0, 0);
  // Posted messages are handled in order, so once the last one, WM_KILLFOCUS, is heard, all the
  // earlier ones have been handled too.
  ASSERT_TRUE(target.WaitFor(WM_KILLFOCUS));
  std::vector<std::pair<UINT, WPARAM>> heard;
  for (const CHeard& h : target.m_heard) heard.push_back({h.message, h.wParam});
  EXPECT_EQ(heard, (std::vector<std::pair<UINT, WPARAM>>{
                       {WM_KEYDOWN, 0x20}, {WM_KEYDOWN, 0x29}, {WM_KEYUP, 'A'}, {WM_CHAR, L'中'}, {WM_KILLFOCUS, 0}}));
  // Messages that are passed on keep their original lParam.
  EXPECT_EQ(target.Of(WM_KEYUP)[0].lParam, static_cast<LPARAM>(0xC0010001));
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Window, SafeCloseWaitsForTheBrowserAndTheLastCloseTellsATopLevelMainWindowOnce) {
  // Without a handler the window goes at once.
  {
    CEventTarget target;
    CKWChromeWnd* window = MakeWindow(target);
    HWND hwnd = window->GetSafeHwnd();
    // A window with no browser closes at once, and its HWND is destroyed.
    EXPECT_EQ(window->SafeClose(), TRUE);
    EXPECT_FALSE(IsWindow(hwnd));
    delete window;
  }
  CEventTarget main;
  CKWBrowserLoader::GetInstance()->SetMainWindow(main.Handle());
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_EQ(window->LoadURL(W(Web("window.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  // While the browser is still being made, SafeClose refuses and logs that it is waiting.
  EXPECT_EQ(window->SafeClose(), FALSE);  // still being made
  EXPECT_NE(RuntimeLog().find("Browser hasn't created, waiting....."), std::string::npos);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE));
  EXPECT_EQ(GetLiveBrowserCount(), 1);
  const HWND hwnd = window->GetSafeHwnd();
  // The engine's own close request destroys the window once the page has let itself close.
  EXPECT_FALSE(TryCloseCef());
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(GetLiveBrowserCount(), 0);
  // After the browser is gone, SafeClose agrees. The window stays registered until it is deleted.
  EXPECT_EQ(window->SafeClose(), TRUE);
  EXPECT_NE(window->GetBrowserID(), 0);  // kept after the close
  EXPECT_TRUE(Registered(window));
  delete window;
  EXPECT_FALSE(Registered(window));
  // The top-level main window hears WM_OP_READY_EXIT. The extra 300 ms checks that it hears it
  // only once.
  ASSERT_TRUE(main.WaitFor(WM_OP_READY_EXIT));
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(main.Count(WM_OP_READY_EXIT), 1u);
  // With no browser left, TryCloseCef now succeeds.
  EXPECT_TRUE(TryCloseCef());

  // A main window inside another, or none: nobody hears it.
  for (bool child : {true, false}) {
    CEventTarget inner(WS_CHILD | WS_VISIBLE, main.Handle());
    CKWBrowserLoader::GetInstance()->SetMainWindow(child ? inner.Handle() : nullptr);
    CEventTarget other;
    CKWChromeWnd* second = MakeWindow(other);
    ASSERT_EQ(second->LoadURL(W(Web("window.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
    ASSERT_TRUE(other.WaitFor(WM_BROWSER_LOADING_DONE));
    EXPECT_TRUE(CloseWindow(second));
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(inner.Count(WM_OP_READY_EXIT), 0u);
    // The main window's count stays at the 1 it got earlier, so neither a child main window nor a
    // null one caused another exit notice.
    EXPECT_EQ(main.Count(WM_OP_READY_EXIT), 1u);
  }
  // Clears the main window so that later tests start without one.
  CKWBrowserLoader::GetInstance()->SetMainWindow(nullptr);
}

}  // namespace
