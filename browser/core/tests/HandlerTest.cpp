// The client handler's rules: the texts it hands to hosts, what it writes for the page's
// console, the focus it lets a page take, certificate errors and renderer crashes.
#include <signal.h>

#include <filesystem>

#include "CKWClientHandler.h"
#include "CoreModule.h"
#include "HostMessageTexts.h"
#include "ScriptText.h"
#include "WindowTestSupport.h"

namespace {

using namespace core_testing;

std::wstring W(const std::string& text) { return win32::Utf8ToWide(text); }

TEST(HostTexts, EachMessageKindKeepsItsTextsInARingOfItsOwn) {
  // A host text is a pointer to a null-terminated wide string passed as the LPARAM.
  const auto text = [](LPARAM lParam) { return std::wstring(reinterpret_cast<const wchar_t*>(lParam)); };
  const LPARAM click = kwcore::HostText(WM_BROWSER_CLICK_EVENT, L"click");
  std::vector<LPARAM> titles;
  // Sixteen titles fill the sixteen slots of the title ring, and the click's ring is untouched.
  for (int i = 0; i < 16; ++i) titles.push_back(kwcore::HostText(WM_BROWSER_TITLE_CHANGED, L"t" + std::to_wstring(i)));
  EXPECT_EQ(text(click), L"click");
  EXPECT_EQ(text(titles[0]), L"t0");
  // Text number seventeen wraps to slot 0 and overwrites t0 in place. Slot 15 keeps t15.
  kwcore::HostText(WM_BROWSER_TITLE_CHANGED, L"t16");  // the seventeenth takes the first slot
  EXPECT_EQ(text(titles[0]), L"t16");
  EXPECT_EQ(text(titles[15]), L"t15");
  // A text too long for its slot's buffer gets a buffer of its own: the one a host may still
  // be reading keeps its text.
  const LPARAM longer = kwcore::HostText(WM_BROWSER_TITLE_CHANGED, std::wstring(5000, L'x'));  // slot of t1
  // The old pointer still reads t1 because the 5000-character text got a new buffer.
  EXPECT_EQ(text(titles[1]), L"t1");
  EXPECT_EQ(text(longer), std::wstring(5000, L'x'));
  // An empty text gives 0, a null LPARAM, instead of a slot.
  EXPECT_EQ(kwcore::HostText(WM_BROWSER_LOAD_ERROR, L""), 0);
}

TEST(ScriptTexts, NamesArgumentsAndLoggedUrls) {
  const struct {
    const wchar_t* name;
    bool callable;
  } names[] = {{L"echo", true},        {L"app.ui.echo", true}, {L"$_a1", true},  {L"", false},
               {L"1a", false},         {L"a..b", false},       {L"a.", false},   {L".a", false},
               {L"x;alert(1)", false}, {L"a b", false},        {L"a(1)", false}, {L"中", false}};
  // Segments are ASCII letters, digits, "$" and "_", none starting with a digit, joined by single
  // dots. Non-ASCII letters such as 中 are refused.
  for (const auto& n : names) EXPECT_EQ(kwcore::IsDottedIdentifier(n.name), n.callable) << n.name;
  EXPECT_EQ(kwcore::ScriptCall(L"echo", L"a'b\"c\\d\r\n</script>\u2028\u2029/"),
            L"echo('a\\'b\\\"c\\\\d\\r\\n<\\/script>\\u2028\\u2029/');");
  // An uncallable name gives an empty string, not a call.
  EXPECT_EQ(kwcore::ScriptCall(L"x;y", L"a"), L"");
  EXPECT_EQ(kwcore::UrlForLog(L"http://h:1/p/q.html?token=s#frag"), L"http://h:1/p/q.html");
  // The query and the fragment are dropped, whichever comes first: here "#" comes before "?".
  EXPECT_EQ(kwcore::UrlForLog(L"http://h/p#a?b"), L"http://h/p");
  // Long addresses are cut, their query still left out.
  const std::wstring path = L"http://h/" + std::wstring(kwcore::kLoggedUrlLimit, L'p');
  EXPECT_EQ(kwcore::UrlForLog(path), path.substr(0, kwcore::kLoggedUrlLimit) + L"…");
  EXPECT_EQ(kwcore::UrlForLog(path.substr(0, kwcore::kLoggedUrlLimit)), path.substr(0, kwcore::kLoggedUrlLimit));
  // The query is dropped before the length is measured, so the 20-character address stays whole.
  EXPECT_EQ(kwcore::UrlForLog(path.substr(0, 20) + L"?token=" + path), path.substr(0, 20));
  EXPECT_EQ(kwcore::UrlForLog(path + L"?token=s"), path.substr(0, kwcore::kLoggedUrlLimit) + L"…");
}

TEST(ConsoleLog, LiesBelowTheProgramFolder) {
  const struct {
    const wchar_t* core;
    const wchar_t* log;
  } cases[] = {
      {L"C:\\P\\NewCefEngine\\", L"C:\\P\\Logs\\cef_console.log"},
      {L"C:\\P\\", L"C:\\P\\\\Logs\\cef_console.log"},  // as the engine has it: two separators
      {L"/opt/p/NewCefEngine/", L"/opt/p\\Logs\\cef_console.log"},
  };
  // A trailing NewCefEngine folder and its separators are dropped, then "\Logs\cef_console.log"
  // with backslashes is appended. A folder with any other name keeps its trailing separator, which
  // gives the doubled one.
  for (const auto& c : cases) EXPECT_EQ(CKWClientHandler::ConsoleLogPathOf(c.core), c.log) << c.core;
}

TEST(NavigationFocus, SystemFocusIsRefusedNavigationFocusOnlyByASettingOfZero) {
  const struct {
    const char* setting;
    bool navigationRefused;
  } cases[] = {{"none", false}, {"byte 0", true}, {"byte 1", false}};
  for (const auto& c : cases) {
    CKWClientHandler handler(nullptr, nullptr);
    // The setting's value is false for "byte 0" and true for "byte 1". For "none", no setting is
    // passed at all.
    const CefCustomizedSetting setting{std::string(c.setting) == "byte 1"};
    handler.SetCreateParams(RECT{}, L"", std::string(c.setting) == "none" ? nullptr : &setting);
    // A true result means refused. Navigation focus is refused only when a setting is given and it
    // is false. System focus is refused in every case.
    EXPECT_EQ(handler.OnSetFocus(nullptr, EngineFocusSource::kNavigation), c.navigationRefused) << c.setting;
    EXPECT_TRUE(handler.OnSetFocus(nullptr, EngineFocusSource::kSystem)) << c.setting;
  }
}

class Handler : public BridgeTest {};

TEST_F(Handler, ConsoleMessagesAreRecordedByteExactWithCarriageReturnsOnly) {
  const std::string path = testsupport::ProgramCopyFolder() + "/Logs/cef_console.log";
  std::filesystem::remove(path);
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  const std::string url = Web("console.html");
  ASSERT_EQ(window->LoadURL(W(url).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE));
  const auto record = [&](const std::string& message, int line) {
    // The fields are separated by bare CRs, and each record ends with a dashed line and a CR.
    return "Message: " + message + "\rSource: " + url + "\rLine: " + std::to_string(line) +
           "\r-----------------------\r";
  };
  const std::string expected = record("控制台 log line", 7) + record("warning line", 8) + record("error line", 9);
  // Waits until the file is as long as the three records, then compares every byte, the Chinese
  // text as UTF-8.
  EXPECT_TRUE(PumpUntil([&] { return ReadFile(path).size() >= expected.size(); }));
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Handler, ARefusedCertificateIsTheSslErrorWithTheUrl) {
  CUntrustedHttps https;
  ASSERT_TRUE(https.Start());
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  const std::wstring url = W(https.Url("/web/window.html?token=secret"));
  ASSERT_EQ(window->LoadURL(url.c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOAD_ERROR_SSL));
  // The SSL message carries the full URL, query included.
  EXPECT_EQ(target.Of(WM_BROWSER_LOAD_ERROR_SSL)[0].text, url);
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR), 0u);
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_END), 0u);
  // The handler's log names the page without its query.
  EXPECT_NE(RuntimeLog().find("Code -113"), std::string::npos);
  // The runtime log holds the error's code but leaves out the query with its token.
  EXPECT_EQ(RuntimeLog().find("token=secret"), std::string::npos);
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Handler, ARefusedCertificateInAFrameIsTheSslErrorToo) {
  CUntrustedHttps https;
  ASSERT_TRUE(https.Start());
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_EQ(window->LoadURL(W(Web("bridge.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOAD_END));
  CKWWebPage* page = BrowserOf(window)->Page();
  // An image of the refused server is no frame: nothing is posted.
  RunScript(page, QString::fromStdString("var image = new Image(); image.src = " + Quoted(https.Url("/web/web.css")) +
                                         "; true"));
  const std::string frame = https.Url("/web/frame.html?token=secret");
  RunScript(page, QString::fromStdString("loadFrame(" + Quoted(frame) + ")"));
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOAD_ERROR_SSL));
  EXPECT_EQ(target.Of(WM_BROWSER_LOAD_ERROR_SSL)[0].text, W(frame));
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR), 0u);
  // Only the frame failed. The main page stays bridge.html.
  EXPECT_EQ(page->url(), QUrl(QString::fromStdString(Web("bridge.html"))));
  // The next page's load is its own: it ends, with no certificate error of before.
  ASSERT_EQ(window->LoadURL(W(Web("title.html")).c_str(), nullptr), CEF_LOAD_URL_LOADED);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOAD_END, 2));
  // The certificate error from before was not counted again for title.html.
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR_SSL), 1u);
  EXPECT_EQ(target.Count(WM_BROWSER_LOAD_ERROR), 0u);
  EXPECT_TRUE(CloseWindow(window));
}

size_t Requests(const testbed::CTestbedProcess& server, const std::string& path) {
  size_t n = 0;
  // Counts the server's log lines that hold the path in double quotes.
  for (const std::string& line : server.LogLines()) n += line.find("\"" + path + "\"") != std::string::npos;
  return n;
}

// The reload count belongs to the process: this is the only test that crashes renderers.
TEST_F(Handler, ARendererKilledSixTimesIsReloadedFiveTimesThenLeft) {
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_EQ(window->LoadURL(W(Web("window.html?crash")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE));
  CKWWebPage* page = BrowserOf(window)->Page();
  const size_t first = Requests(*s_server, "/web/window.html");
  for (int crash = 1; crash <= 6; ++crash) {
    qint64 pid = 0;
    // The lambda stores the live renderer's pid, which kill() then uses.
    ASSERT_TRUE(PumpUntil([&] { return (pid = page->renderProcessPid()) > 0; })) << crash;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (crash <= 5) {
      // Each of the first five kills is followed by one more request for the page and a renderer
      // with a new pid.
      ASSERT_TRUE(PumpUntil([&] { return Requests(*s_server, "/web/window.html") == first + crash; })) << crash;
      ASSERT_TRUE(PumpUntil([&] { return page->renderProcessPid() > 0 && page->renderProcessPid() != pid; })) << crash;
    }
  }
  ASSERT_TRUE(PumpUntil([&] { return RuntimeLog().find("StopReLoadUrl") != std::string::npos; }));
  // After the log shows the reloads stopped, a short wait confirms that no sixth request follows.
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_EQ(Requests(*s_server, "/web/window.html"), first + 5);
  EXPECT_NE(RuntimeLog().find("Crash URL : " + Web("window.html")), std::string::npos);
  EXPECT_TRUE(CloseWindow(window));
}

}  // namespace
