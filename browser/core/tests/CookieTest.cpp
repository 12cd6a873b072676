// The global cookie calls: the stored (escaped) value, the names a host asks for and the
// answers it hears, against real requests to the testbed and the engine's own store.
#include <QImage>
#include <QWebEngineView>

#include <QDateTime>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "CookieResultRing.h"
#include "CookieText.h"
#include "KWBrowserLoader.h"
#include "WindowTestSupport.h"
#include "engine/EngineRuntime.h"
#include "testsupport/FreshProcess.h"

namespace {

using namespace core_testing;

TEST(CookieText, ValuesAreEscapedAsUtf8BytesInLowerCase) {
  const struct {
    std::wstring value;
    std::string stored;
  } cases[] = {
      {L"x y&z", "x%20y%26z"},
      {L"中", "%e4%b8%ad"},
      {L"100%~", "100%~"},
      {L"a\nb", "a%0ab"},
      {L"AZaz09!%'()*-./:_~", "AZaz09!%'()*-./:_~"},
      {L"\"+;=,\x7f", "%22%2b%3b%3d%2c%7f"},
      {L"", ""},
      {std::wstring(2083, L'a'), std::string(2083, 'a')},
      {std::wstring(2084, L'a'), ""},
      {std::wstring(231, L'中') + L"abcd",
       [] {  // 2079 + 4 escaped characters: kept
         std::string s;
         for (int i = 0; i < 231; ++i) s += "%e4%b8%ad";
         return s + "abcd";
       }()},
      {std::wstring(231, L'中') + L"abc ", ""},  // 2079 + 6
  };
  for (const auto& c : cases) EXPECT_EQ(kwcore::EscapeCookieValue(c.value), c.stored) << c.value.size();
}

TEST(CookieText, NamesAndAnswers) {
  const struct {
    const char* json;
    bool ok;
    std::vector<std::string> names;
  } cases[] = {
      {R"({"cookies":["b","a","b"]})", true, {"b", "a", "b"}},
      {R"({"cookies":[1,"中",null]})", true, {"中"}},
      {R"({"cookies":[1,2]})", false, {}},
      {R"({"names":["a"]})", false, {}},
      {"[]", false, {}},
      {R"({"cookies":"a"})", false, {}},
      {R"({"cookies":["a"]} x)", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names{"left over"};
    EXPECT_EQ(kwcore::ParseCookieNames(c.json, names), c.ok) << c.json;
    EXPECT_EQ(names, c.names) << c.json;
  }
  EXPECT_EQ(kwcore::BuildCookieResultJson({"b", "a", "b", "c"}, {{"a", "1"}, {"b", "x\"y"}}),
            R"({"cookies":[{"key":"b","value":"x\"y"},{"key":"a","value":"1"},{"key":"b","value":"x\"y"}]})");
  EXPECT_EQ(kwcore::MakeEmptyCookieResult(), R"({"cookies":[]})");

  const struct {
    std::wstring domain;
    bool plain;
    // clang-format off
  } domains[] = {{L"intranet", true}, {L"127.0.0.1", true}, {std::wstring(252, L'a'), true},
                 {L"", false}, {std::wstring(253, L'a'), false}, {L"a/b", false}, {L"a?b", false},
                 {L"a#b", false}, {L"u@a", false}, {L"a b", false}, {L"a\\b", false},
                 {L"127.0.0.1;evil=1", false}, {L"a;b", false}, {L"a=b", false}};
  // clang-format on
  for (const auto& d : domains) EXPECT_EQ(kwcore::IsPlainCookieDomain(d.domain), d.plain) << d.domain.size();
}

TEST(CookieText, NamesAreRfc6265TokensAndEveryEscapedValueIsMadeOfCookieOctets) {
  const struct {
    std::string name;
    bool token;
    // clang-format off
  } names[] = {{"sid", true}, {"x-y_z.1!#$%&'*+^`|~", true}, {"", false}, {"a;b", false}, {"a=b", false},
               {"a b", false}, {"a\tb", false}, {"a\r\nSet-Cookie: b", false}, {std::string("a\0b", 3), false},
               {"a\x7f", false}, {"\xe4\xb8\xad", false}, {"a,b", false}, {"a\"b", false}, {"(a)", false},
               {"a/b", false}, {"a:b", false}, {"[a]", false}, {"a?", false}, {"{a}", false}, {"a@b", false},
               {"a\\b", false}, {"__Secure-a", false}, {"__Host-a", false}, {"__secure-a", false}};
  // clang-format on
  for (const auto& n : names) EXPECT_EQ(kwcore::IsCookieName(n.name), n.token) << n.name;

  for (const char* value : {"a b", "a;b", "a,b", "a\"b", "a\\b", "a\x7f", "\xe4"})
    EXPECT_FALSE(kwcore::IsCookieValue(value)) << value;
  std::wstring everyCharacter;
  for (wchar_t c = 1; c < 0x100; ++c) everyCharacter += c;  // escaped: 1000 characters, kept
  for (const std::wstring& value : {everyCharacter, std::wstring(L"x y;z,\"\\中"), std::wstring()})
    EXPECT_TRUE(kwcore::IsCookieValue(kwcore::EscapeCookieValue(value)));
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class Cookies : public BridgeTest {
 protected:
  // The answer texts `target` has heard since `from`.
  static std::vector<std::wstring> Answers(const CEventTarget& target, size_t from = 0) {
    std::vector<std::wstring> texts;
    const std::vector<CHeard> heard = target.Of(WM_BROWSER_COOKIE_RESULT);
    for (size_t i = from; i < heard.size(); ++i) texts.push_back(heard[i].text);
    return texts;
  }
  // Asks for `names` of `domain` and waits for the answer.
  static std::wstring Ask(CEventTarget& target, const std::wstring& domain, const std::wstring& names) {
    const size_t before = target.Count(WM_BROWSER_COOKIE_RESULT);
    if (GetGlobalCookie(domain.c_str(), names.c_str(), target.Handle()) != 1) return L"(refused)";
    if (!target.WaitFor(WM_BROWSER_COOKIE_RESULT, before + 1)) return L"(no answer)";
    return target.Of(WM_BROWSER_COOKIE_RESULT)[before].text;
  }
  // The Cookie header of the last request for `path`.
  static std::string CookieHeaderOf(const std::string& path) {
    std::string header = "(no request)";
    for (const std::string& line : s_server->LogLines()) {
      if (line.find("\"path\":\"" + path + "\"") == std::string::npos) continue;
      const size_t at = line.find("\"cookie\":\"");
      header = at == std::string::npos ? "" : line.substr(at + 10, line.find('"', at + 10) - at - 10);
    }
    return header;
  }
};

TEST_F(Cookies, ASetCookieTravelsWithTheNextRequestAndIsAnsweredWithHttpOnlyOnesOfTheServer) {
  CEventTarget target;
  ASSERT_EQ(SetGlobalCookie(L"127.0.0.1", L"a", L"x y&z"), 1);
  // Right after the set, before the store has reported it.
  EXPECT_EQ(Ask(target, L"127.0.0.1", LR"({"cookies":["a"]})"), LR"({"cookies":[{"key":"a","value":"x%20y%26z"}]})");

  CRecordingClient client;
  QWebEngineView* view = nullptr;
  CKWWebPage* page = OpenWindow(&client, Web("cookie.html"), &view);
  ASSERT_TRUE(page);
  // The server's HTTP library decodes header values before they are logged: the page below
  // shows the value as it travelled.
  EXPECT_EQ(CookieHeaderOf("/web/cookie.html"), "a=x y&z");
  EXPECT_EQ(RunScript(page, "document.getElementById('cookies').textContent").toString(), "a=x%20y%26z");
  QImage shot;
  ASSERT_TRUE(PumpUntil([&] {
    PumpFor(std::chrono::milliseconds(100));  // a grab right after painting can still be blank
    shot = view->grab().toImage();
    return !shot.isNull() && shot.pixelColor(10, 10) != QColor(Qt::black);
  }));
  EXPECT_FALSE(testsupport::SavePng(shot, "browser", "cookie-page").empty());

  // The server's own cookie, HttpOnly: the page cannot read it, the host can.
  ASSERT_TRUE(s_server->SetScript(
      R"({"rules":[{"path":"/web/slow.html","headers":{"Set-Cookie":"sid=s1; Path=/; HttpOnly"}}]})"));
  ASSERT_TRUE(Load(page, QString::fromStdString(Web("slow.html"))));
  ASSERT_TRUE(Load(page, QString::fromStdString(Web("cookie.html"))));
  EXPECT_EQ(RunScript(page, "document.cookie").toString(), "a=x%20y%26z");
  EXPECT_EQ(Ask(target, L"127.0.0.1", LR"({"cookies":["sid","a"]})"),
            LR"({"cookies":[{"key":"sid","value":"s1"},{"key":"a","value":"x%20y%26z"}]})");
  ASSERT_TRUE(s_server->SetScript(R"({"rules":[]})"));

  // Asked twice, answered twice, in the order asked.
  ASSERT_EQ(SetGlobalCookie(L"127.0.0.1", L"b", L"2"), 1);
  EXPECT_EQ(Ask(target, L"127.0.0.1", LR"({"cookies":["b","a","b"]})"),
            LR"({"cookies":[{"key":"b","value":"2"},{"key":"a","value":"x%20y%26z"},{"key":"b","value":"2"}]})");

  // Deleted: gone from the answer and from the next request.
  ASSERT_EQ(DeleteGlobalCookie(L"127.0.0.1", L"a"), 1);
  ASSERT_EQ(DeleteGlobalCookie(L"127.0.0.1", L"sid"), 1);
  EXPECT_EQ(Ask(target, L"127.0.0.1", LR"({"cookies":["a","sid","b"]})"), LR"({"cookies":[{"key":"b","value":"2"}]})");
  ASSERT_TRUE(Load(page, QString::fromStdString(Web("cookie.html?after"))));
  EXPECT_EQ(CookieHeaderOf("/web/cookie.html"), "b=2");
  ASSERT_EQ(DeleteGlobalCookie(L"127.0.0.1", L"b"), 1);
}

TEST_F(Cookies, EmptyAndRefusedQuestions) {
  CEventTarget target;
  ASSERT_EQ(SetGlobalCookie(L"intranet", L"a", std::wstring(2084, L'v').c_str()), 1);  // stored empty
  EXPECT_EQ(Ask(target, L"intranet", LR"({"cookies":["a"]})"), LR"({"cookies":[{"key":"a","value":""}]})");
  ASSERT_EQ(SetGlobalCookie(L"intranet", L"e", L""), 1);
  EXPECT_EQ(Ask(target, L"intranet", LR"({"cookies":["e"]})"), LR"({"cookies":[{"key":"e","value":""}]})");
  for (const wchar_t* names : {LR"({"cookies":[1,2]})", LR"({"names":["a"]})", L"[]", L"not json"})
    EXPECT_EQ(Ask(target, L"intranet", names), LR"({"cookies":[]})") << names;
  EXPECT_EQ(Ask(target, L"no-cookies.test", LR"({"cookies":["a"]})"), LR"({"cookies":[]})");
  // A host without a registry ("intranet") keeps its cookies to itself, as the engine does; a
  // domain with one lends them to its sub-domains; another host gets none.
  EXPECT_EQ(Ask(target, L"www.intranet", LR"({"cookies":["e"]})"), LR"({"cookies":[]})");
  ASSERT_EQ(SetGlobalCookie(L"corp.test", L"e", L"1"), 1);
  EXPECT_EQ(Ask(target, L"www.corp.test", LR"({"cookies":["e"]})"), LR"({"cookies":[{"key":"e","value":"1"}]})");
  EXPECT_EQ(Ask(target, L"intranet2", LR"({"cookies":["e"]})"), LR"({"cookies":[]})");
  EXPECT_EQ(Ask(target, L"corp.test2", LR"({"cookies":["e"]})"), LR"({"cookies":[]})");
  DeleteGlobalCookie(L"corp.test", L"e");

  const size_t heard = target.Count(WM_BROWSER_COOKIE_RESULT);
  EXPECT_EQ(SetGlobalCookie(nullptr, L"a", L"v"), 0);
  EXPECT_EQ(SetGlobalCookie(L"intranet", nullptr, L"v"), 0);
  EXPECT_EQ(SetGlobalCookie(L"intranet", L"a", nullptr), 0);
  EXPECT_EQ(DeleteGlobalCookie(nullptr, L"a"), 0);
  EXPECT_EQ(DeleteGlobalCookie(L"intranet", nullptr), 0);
  EXPECT_EQ(GetGlobalCookie(nullptr, L"{}", target.Handle()), 0);
  EXPECT_EQ(GetGlobalCookie(L"intranet", nullptr, target.Handle()), 0);
  for (const std::wstring& domain : {std::wstring(), std::wstring(253, L'h'), std::wstring(L"evil/x"),
                                     std::wstring(L"u@evil"), std::wstring(L"a b")}) {
    EXPECT_EQ(SetGlobalCookie(domain.c_str(), L"a", L"v"), 0);
    EXPECT_EQ(DeleteGlobalCookie(domain.c_str(), L"a"), 0);
    EXPECT_EQ(GetGlobalCookie(domain.c_str(), LR"({"cookies":["a"]})", target.Handle()), 0);
  }
  EXPECT_EQ(SetGlobalCookie(std::wstring(252, L'h').c_str(), L"a", L"v"), 1);
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_EQ(target.Count(WM_BROWSER_COOKIE_RESULT), heard);

  // A window that is gone before the answer gets nothing, and the ring does not move.
  HWND gone;
  {
    CEventTarget shortLived;
    gone = shortLived.Handle();
    ASSERT_EQ(GetGlobalCookie(L"intranet", LR"({"cookies":["e"]})", gone), 1);
  }
  EXPECT_FALSE(kwcore::PostCookieResult(gone, "{}"));
  PumpFor(std::chrono::milliseconds(200));
  DeleteGlobalCookie(L"intranet", L"a");
  DeleteGlobalCookie(L"intranet", L"e");
}

// What the store would mangle or drop is refused, logged, and leaves the store as it was: a
// ";" or "=" in a name would make another cookie with attributes of the caller's choosing, a
// line end would cut the name, a cookie longer than the engine parses would vanish.
TEST_F(Cookies, ANameTheStoreWouldMangleOrACookieTooLongForItIsRefusedAndSetsNothing) {
  CEventTarget target;
  const std::wstring refused[] = {L"a;b",      L"a=b", L"x\r\nSet-Cookie: y",   L"a b", L"",
                                  L"__Host-a", L"中",  std::wstring(5000, L'n')};
  const size_t logged = Occurrences(RuntimeLog(), "SetGlobalCookie: refused");
  for (const std::wstring& name : refused) EXPECT_EQ(SetGlobalCookie(L"refused.test", name.c_str(), L"v"), 0);
  EXPECT_EQ(Occurrences(RuntimeLog(), "SetGlobalCookie: refused") - logged, std::size(refused));
  EXPECT_EQ(Ask(target, L"refused.test", LR"({"cookies":["","a","a;b","b","x","y","a b"]})"), LR"({"cookies":[]})");

  // The longest the engine takes: "<name>=v; expires=Wed, 09-May-2300 00:00:00 GMT; domain=
  // intranet; path=/" of 4096 bytes (a name of 4030 characters) is kept; one more is refused.
  const std::wstring longest(4030, L'n');
  EXPECT_EQ(SetGlobalCookie(L"intranet", (longest + L"n").c_str(), L"v"), 0);
  ASSERT_EQ(SetGlobalCookie(L"intranet", longest.c_str(), L"v"), 1);
  EXPECT_EQ(Ask(target, L"intranet", LR"({"cookies":[")" + longest + LR"("]})"),
            LR"({"cookies":[{"key":")" + longest + LR"(","value":"v"}]})");
  DeleteGlobalCookie(L"intranet", longest.c_str());
}

// A ";" or "=" in the domain would end the cookie's domain attribute and start another: the
// store would keep nothing while the call answered 1. Refused and logged, as names are.
TEST_F(Cookies, ADomainWithASemicolonOrAnEqualsSignIsRefusedAndLogged) {
  CEventTarget target;
  const size_t logged = Occurrences(RuntimeLog(), "the domain is not a plain host name");
  for (const wchar_t* domain : {L"127.0.0.1;evil=1", L"127.0.0.1;", L"127.0.0.1=1"}) {
    EXPECT_EQ(SetGlobalCookie(domain, L"a", L"v"), 0) << domain;
    EXPECT_EQ(DeleteGlobalCookie(domain, L"a"), 0) << domain;
  }
  EXPECT_EQ(Occurrences(RuntimeLog(), "the domain is not a plain host name") - logged, 6u);
  EXPECT_EQ(Ask(target, L"127.0.0.1", LR"({"cookies":["a","evil"]})"), LR"({"cookies":[]})");
}

// The answer is what the store holds: a cookie past its expiry is gone even before the store
// has noticed, and a host-only and a domain cookie of one name are two cookies, so removing
// one leaves the other.
TEST_F(Cookies, AnswersComeFromTheStoreExpiredCookiesGoneAndHostAndDomainCookiesApart) {
  CEventTarget target;
  QWebEngineCookieStore* store = kwengine::Profile()->cookieStore();
  const QUrl twins(QStringLiteral("http://twins.test/"));
  QNetworkCookie hostOnly("twin", "host");
  hostOnly.setPath(QStringLiteral("/"));
  hostOnly.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
  store->setCookie(hostOnly, twins);
  ASSERT_EQ(SetGlobalCookie(L"twins.test", L"twin", L"domain"), 1);  // the newer of the two
  EXPECT_EQ(Ask(target, L"twins.test", LR"({"cookies":["twin"]})"),
            LR"({"cookies":[{"key":"twin","value":"domain"}]})");
  QNetworkCookie gone = hostOnly;
  gone.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));  // the store removes it
  store->setCookie(gone, twins);
  EXPECT_EQ(Ask(target, L"twins.test", LR"({"cookies":["twin"]})"),
            LR"({"cookies":[{"key":"twin","value":"domain"}]})");
  EXPECT_EQ(Ask(target, L"www.twins.test", LR"({"cookies":["twin"]})"),
            LR"({"cookies":[{"key":"twin","value":"domain"}]})");
  ASSERT_EQ(DeleteGlobalCookie(L"twins.test", L"twin"), 1);
  EXPECT_EQ(Ask(target, L"twins.test", LR"({"cookies":["twin"]})"), LR"({"cookies":[]})");

  // Found while it lives, then set again to expire at once: however slow the answers, the
  // first is asked well before its expiry and the last after it.
  QNetworkCookie brief("brief", "1");
  brief.setDomain(QStringLiteral("brief.test"));
  brief.setPath(QStringLiteral("/"));
  brief.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
  store->setCookie(brief, QUrl(QStringLiteral("http://brief.test/")));
  EXPECT_EQ(Ask(target, L"brief.test", LR"({"cookies":["brief"]})"), LR"({"cookies":[{"key":"brief","value":"1"}]})");
  const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(1);
  brief.setExpirationDate(expiry);
  store->setCookie(brief, QUrl(QStringLiteral("http://brief.test/")));
  ASSERT_TRUE(PumpUntil([&] { return QDateTime::currentDateTimeUtc() > expiry; }));
  EXPECT_EQ(Ask(target, L"brief.test", LR"({"cookies":["brief"]})"), LR"({"cookies":[]})");
}

// Called from another thread, the calls are carried to the GUI thread in the order they came:
// an answer asked after a set sees it, and after a delete does not.
TEST_F(Cookies, CallsFromAnotherThreadAreCarriedToTheGuiThreadInTheirOrder) {
  CEventTarget target;
  const HWND window = target.Handle();
  std::thread worker([window] {
    EXPECT_EQ(SetGlobalCookie(L"threads.test", L"from", L"worker"), 1);
    EXPECT_EQ(SetGlobalCookie(L"threads.test", L"a;b", L"v"), 0);
    EXPECT_EQ(GetGlobalCookie(L"threads.test", LR"({"cookies":["from"]})", window), 1);
    EXPECT_EQ(DeleteGlobalCookie(L"threads.test", L"from"), 1);
    EXPECT_EQ(GetGlobalCookie(L"threads.test", LR"({"cookies":["from"]})", window), 1);
  });
  worker.join();
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_COOKIE_RESULT, 2));
  EXPECT_EQ(target.Of(WM_BROWSER_COOKIE_RESULT)[0].text, LR"({"cookies":[{"key":"from","value":"worker"}]})");
  EXPECT_EQ(target.Of(WM_BROWSER_COOKIE_RESULT)[1].text, LR"({"cookies":[]})");
}

TEST_F(Cookies, TheSeventeenthAnswerTakesTheFirstSlotAndTheLoaderForwards) {
  CEventTarget target;
  // Seventeen answers before the host handles any: the first text is the seventeenth's.
  for (int i = 1; i <= 17; ++i)
    ASSERT_TRUE(kwcore::PostCookieResult(target.Handle(), "{\"n\":" + std::to_string(i) + "}"));
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_COOKIE_RESULT, 17));
  const std::vector<CHeard> heard = target.Of(WM_BROWSER_COOKIE_RESULT);
  EXPECT_EQ(heard[0].lParam, heard[16].lParam);
  EXPECT_EQ(heard[0].text, L"{\"n\":17}");
  EXPECT_EQ(heard[1].text, L"{\"n\":2}");
  EXPECT_EQ(heard[15].text, L"{\"n\":16}");
  for (const CHeard& answer : heard) EXPECT_EQ(answer.wParam, 0u);

  // The same calls through the loader's forwarders; a machine number that chooses this core.
  std::filesystem::create_directories(testsupport::ProgramCopyFolder() + "/config");
  std::ofstream(testsupport::ProgramCopyFolder() + "/config/NewCefLocalConfig.ini")
      << "[CefSettings]\r\nSwitchRatio=1\r\n";
  std::filesystem::current_path(testsupport::ProgramCopyFolder());
  CKWBrowserLoader* loader = CKWBrowserLoader::GetInstance();
  ASSERT_TRUE(loader);
  ASSERT_EQ(loader->SetGlobalCookie(L"loader.test", L"n", L"a b"), 1);
  const size_t before = target.Count(WM_BROWSER_COOKIE_RESULT);
  ASSERT_EQ(loader->GetGlobalCookie(L"loader.test", LR"({"cookies":["n"]})", target.Handle()), 1);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_COOKIE_RESULT, before + 1));
  EXPECT_EQ(target.Of(WM_BROWSER_COOKIE_RESULT)[before].text, LR"({"cookies":[{"key":"n","value":"a%20b"}]})");
  EXPECT_EQ(loader->DeleteGlobalCookie(L"loader.test", L"n"), 1);
  EXPECT_EQ(Ask(target, L"loader.test", LR"({"cookies":["n"]})"), LR"({"cookies":[]})");
  EXPECT_EQ(loader->SetGlobalCookie(nullptr, L"n", L"v"), 0);
  EXPECT_EQ(loader->GetGlobalCookie(L"loader.test", nullptr, target.Handle()), 0);
}

// The store's cookies outlive the process: a later start finds them at once, without a page
// having loaded, and not the ones that have expired in between. Each start runs in a fresh
// copy of the test program (one engine start per process), in the same program folder.
TEST(CookieStore, CookiesPersistedBeforeTheStartAreFoundAndExpiredOnesAreNot) {
  const std::string expiryFile = testsupport::ProgramCopyFolder() + "/brief-expiry";
  EXPECT_IN_FRESH_PROCESS([&] {
    EnsureApplication();
    ASSERT_EQ(InitializeBrowserEngine(GetModuleHandleW(nullptr)), 1);
    ASSERT_EQ(SetGlobalCookie(L"persist.test", L"kept", L"1"), 1);
    // The brief one is found while it lives, then set again to expire a second later: however
    // slow this start, it has expired before the next one.
    QNetworkCookie brief("brief", "2");
    brief.setDomain(QStringLiteral("persist.test"));
    brief.setPath(QStringLiteral("/"));
    brief.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    const QUrl url(QStringLiteral("http://persist.test/"));
    kwengine::Profile()->cookieStore()->setCookie(brief, url);
    {
      CEventTarget target;
      ASSERT_EQ(GetGlobalCookie(L"persist.test", LR"({"cookies":["kept","brief"]})", target.Handle()), 1);
      ASSERT_TRUE(target.WaitFor(WM_BROWSER_COOKIE_RESULT));
      EXPECT_EQ(target.Of(WM_BROWSER_COOKIE_RESULT)[0].text,
                LR"({"cookies":[{"key":"kept","value":"1"},{"key":"brief","value":"2"}]})");
      const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(1);
      brief.setExpirationDate(expiry);
      kwengine::Profile()->cookieStore()->setCookie(brief, url);
      // Answered once the store has taken the new expiry, so the store shuts down with it.
      ASSERT_EQ(GetGlobalCookie(L"persist.test", LR"({"cookies":["kept"]})", target.Handle()), 1);
      ASSERT_TRUE(target.WaitFor(WM_BROWSER_COOKIE_RESULT, 2));
      std::ofstream(expiryFile) << expiry.toMSecsSinceEpoch();
    }
    // The process ends as a shell's does: the application's end lets the engine write its store.
    ShutdownBrowserEngine();
    AfxEndQtApplication();
  });
  long long expiry = 0;
  std::ifstream(expiryFile) >> expiry;
  ASSERT_GT(expiry, 0);
  ASSERT_TRUE(PumpUntil([&] { return QDateTime::currentMSecsSinceEpoch() > expiry; }));
  EXPECT_IN_FRESH_PROCESS([] {
    EnsureApplication();
    ASSERT_EQ(InitializeBrowserEngine(GetModuleHandleW(nullptr)), 1);
    {
      CEventTarget target;
      ASSERT_EQ(GetGlobalCookie(L"persist.test", LR"({"cookies":["kept","brief"]})", target.Handle()), 1);
      ASSERT_TRUE(target.WaitFor(WM_BROWSER_COOKIE_RESULT));
      EXPECT_EQ(target.Of(WM_BROWSER_COOKIE_RESULT)[0].text, LR"({"cookies":[{"key":"kept","value":"1"}]})");
      DeleteGlobalCookie(L"persist.test", L"kept");
    }
    ShutdownBrowserEngine();
    AfxEndQtApplication();
  });
}

}  // namespace
