// What the host hears as a load of its browser window ends: a load end with the status of the
// response the server sent, whatever the engine's cache keeps of it; a load error naming the
// failed navigation's own address only when the engine shows its own error page; and nothing
// for a navigation that brings no document of its own (a download, a 204 or 205 answer, a
// redirect to an address the engine does not load), whoever starts it: the page stays and a
// download still happens.
#include <QDataStream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "NavigationStatus.h"
#include "WindowTestSupport.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

namespace {

using namespace core_testing;
using namespace std::chrono_literals;

std::wstring W(const std::string& text) { return win32::Utf8ToWide(text); }

// A port nobody listens on.
int RefusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The load ends and errors heard, in order.
std::vector<UINT> LoadResults(const CEventTarget& target, size_t from = 0) {
  std::vector<UINT> results;
  for (size_t i = from; i < target.m_heard.size(); ++i)
    if (target.m_heard[i].message == WM_BROWSER_LOAD_END || target.m_heard[i].message == WM_BROWSER_LOAD_ERROR)
      results.push_back(target.m_heard[i].message);
  return results;
}

class LoadResult : public BridgeTest {
 protected:
  void TearDown() override { s_server->SetScript(R"({"rules":[]})"); }

  // The paths of the pages the server was asked for since `logged` requests.
  static std::vector<std::string> PagesAsked(size_t logged) {
    std::vector<std::string> asked;
    const std::vector<std::string> lines = s_server->LogLines();
    for (size_t i = logged; i < lines.size(); ++i) {
      const size_t at = lines[i].find("\"path\":\"");
      const std::string path =
          at == std::string::npos ? "" : lines[i].substr(at + 8, lines[i].find('"', at + 8) - at - 8);
      if (path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0) asked.push_back(path);
    }
    return asked;
  }
};

// Each case is loaded twice by the host, the second time in the same window (the engine
// takes the same address again as a reload, which may be answered from its cache): both
// loads end alike. Every page is asked of the server once per load, never again for its status.
TEST_F(LoadResult, EachServedDocumentEndsWithItsResponsesStatusCacheableOrNot) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/web/none.html";
  ASSERT_TRUE(s_server->SetScript(R"({"rules":[
    {"path":"/web/moved.html","query":"refused","status":302,"location":")" +
                                  refused + R"("},
    {"path":"/web/moved.html","query":"nostore","status":301,"location":"title.html?moved-nostore",
     "headers":{"Cache-Control":"no-store"}},
    {"path":"/web/moved.html","query":"cache","status":301,"location":"title.html?moved-cache",
     "headers":{"Cache-Control":"max-age=600"}},
    {"path":"/web/title.html","query":"nostore","headers":{"Cache-Control":"no-store"}},
    {"path":"/web/title.html","query":"cache","headers":{"Cache-Control":"max-age=600"}},
    {"path":"/web/absent.html","query":"nostore","status":404,"body":"<html><title>absent</title>Not here</html>",
     "headers":{"Cache-Control":"no-store"}},
    {"path":"/web/absent.html","query":"cache","status":404,"body":"<html><title>absent</title>Not here</html>",
     "headers":{"Cache-Control":"max-age=600"}},
    {"path":"/web/broken.html","query":"nostore","status":500,"body":"<html><title>broken</title>Failed</html>",
     "headers":{"Cache-Control":"no-store"}},
    {"path":"/web/broken.html","query":"cache","status":500,"body":"<html><title>broken</title>Failed</html>",
     "headers":{"Cache-Control":"max-age=600"}},
    {"path":"/web/bare.html","status":404,"body":""}]})"));
  const struct {
    std::string url;
    UINT heard;
    int status;          // of the load end
    std::string failed;  // the address a load error names
    std::vector<std::string> asked;
    // clang-format off
  } cases[] = {
      {Web("title.html?cache"),    WM_BROWSER_LOAD_END,   200, "", {"/web/title.html"}},
      {Web("title.html?nostore"),  WM_BROWSER_LOAD_END,   200, "", {"/web/title.html"}},
      {Web("moved.html?cache"),    WM_BROWSER_LOAD_END,   200, "", {"/web/moved.html", "/web/title.html"}},
      {Web("moved.html?nostore"),  WM_BROWSER_LOAD_END,   200, "", {"/web/moved.html", "/web/title.html"}},
      {Web("absent.html?cache"),   WM_BROWSER_LOAD_END,   404, "", {"/web/absent.html"}},
      {Web("absent.html?nostore"), WM_BROWSER_LOAD_END,   404, "", {"/web/absent.html"}},
      {Web("broken.html?cache"),   WM_BROWSER_LOAD_END,   500, "", {"/web/broken.html"}},
      {Web("broken.html?nostore"), WM_BROWSER_LOAD_END,   500, "", {"/web/broken.html"}},
      // The engine's own error pages: an error answer without a body, no connection (also
      // at the end of a redirect).
      {Web("bare.html"),           WM_BROWSER_LOAD_ERROR,   0, Web("bare.html"), {"/web/bare.html"}},
      {refused,                    WM_BROWSER_LOAD_ERROR,   0, refused, {}},
      {Web("moved.html?refused"),  WM_BROWSER_LOAD_ERROR,   0, refused, {"/web/moved.html"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const size_t logged = s_server->LogLines().size();
    CEventTarget target;
    CKWChromeWnd* window = MakeWindow(target);
    ASSERT_EQ(window->LoadURL(W(c.url).c_str(), nullptr), CEF_LOAD_URL_CREATING);
    ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE)) << c.url;
    EXPECT_EQ(PagesAsked(logged), c.asked) << c.url;
    ASSERT_EQ(window->LoadURL(W(c.url).c_str(), nullptr), CEF_LOAD_URL_LOADED);
    ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE, 2)) << c.url;
    EXPECT_EQ(LoadResults(target), std::vector<UINT>(2, c.heard)) << c.url;
    for (const CHeard& end : target.Of(WM_BROWSER_LOAD_END)) EXPECT_EQ(end.lParam, c.status) << c.url;
    for (const CHeard& error : target.Of(WM_BROWSER_LOAD_ERROR)) EXPECT_EQ(error.text, W(c.failed)) << c.url;
    EXPECT_TRUE(CloseWindow(window));
  }
}

// Who starts a navigation that brings no document: the host's LoadURL, the host's own page,
// or a page of another origin the host's page went to, each by script, without a click.
enum class Starter { kHost, kTrustedPage, kUntrustedPage };

class NoDocument : public LoadResult {
 protected:
  void SetUp() override {
    LoadResult::SetUp();
    ASSERT_TRUE(s_server->SetScript(R"({"rules":[
      {"path":"/web/nocontent","status":204,"body":""},
      {"path":"/web/resetcontent","status":205,"body":""},
      {"path":"/web/elsewhere","status":302,"location":"kwtestscheme://run?cmd=x"},
      {"path":"/web/title.html","query":"attached",
       "headers":{"Content-Disposition":"attachment; filename=report.html"}}]})"));
  }

  // A window showing nodocument.html as `starter` needs it; null when a load fails.
  CKWChromeWnd* Open(CEventTarget& target, Starter starter) {
    CKWChromeWnd* window = MakeWindow(target);
    const std::string first = starter == Starter::kTrustedPage ? "nodocument.html" : "window.html";
    // The host hears each load end by a posted message, which may come after the page's own
    // signal: the window is ready once the host has heard every load it made.
    if (!window || window->LoadURL(W(Web(first)).c_str(), nullptr) != CEF_LOAD_URL_CREATING ||
        !target.WaitFor(WM_BROWSER_LOADING_DONE) ||
        (starter == Starter::kUntrustedPage && (!Navigate(BrowserOf(window)->Page(), OtherOrigin("nodocument.html")) ||
                                                !target.WaitFor(WM_BROWSER_LOADING_DONE, 2)))) {
      delete window;
      return nullptr;
    }
    return window;
  }

  // The save dialogs take the offered place in the Documents folder of a home of the test's.
  testsupport::CTempFolder m_home{"browser-home"};
  testsupport::CScopedEnv m_homeEnv{"HOME", m_home.Native()};
  testsupport::CTempFolder m_dialogs{"browser-dialogs"};
  testsupport::CScopedEnv m_keepOffered{"PLATFORM_FILEDIALOG_SCRIPT", [this] {
                                          std::string answers;
                                          for (int i = 0; i < 20; ++i) answers += "IDOK\n";
                                          m_dialogs.Write("answers.txt", answers);
                                          return m_dialogs.Native("answers.txt");
                                        }()};
};

TEST_F(NoDocument, PostsNoLoadResultTheDownloadHappensAndThePageStays) {
  const struct {
    std::string address;  // relative to the page
    bool follow;          // a link the page follows; else location.href
    std::string saved;    // the file a download saves in Documents, with its bytes
    std::string bytes;
    // clang-format off
  } cases[] = {
      {"attachment.bin",      false, "attachment.bin", "attachment bytes\n"},
      {"title.html?attached", true,  "report.html",    ""},
      {"nocontent",           false, "",               ""},
      {"resetcontent",        true,  "",               ""},
      {"elsewhere",           false, "",               ""},
  };
  // clang-format on
  for (const Starter starter : {Starter::kHost, Starter::kTrustedPage, Starter::kUntrustedPage}) {
    for (const auto& c : cases) {
      const std::string name = std::to_string(static_cast<int>(starter)) + " " + c.address;
      CEventTarget target;
      CKWChromeWnd* window = Open(target, starter);
      ASSERT_TRUE(window) << name;
      CKWWebPage* page = BrowserOf(window)->Page();
      const QUrl shown = page->url();
      const size_t heard = target.m_heard.size();
      const size_t stops = target.Count(WM_BROWSER_LOADING_DONE);
      if (starter == Starter::kHost) {
        const QUrl address = shown.resolved(QUrl(QString::fromStdString(c.address)));
        ASSERT_EQ(window->LoadURL(address.toString().toStdWString().c_str(), nullptr), CEF_LOAD_URL_LOADED);
      } else {
        RunScript(page, QString::fromStdString((c.follow ? "follow(" : "go(") + Quoted(c.address) + ")"));
      }
      ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE, stops + 1)) << name;
      if (!c.saved.empty()) {
        ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE)) << name;
        EXPECT_EQ(target.Of(WM_BROWSER_DOWNLOAD_STATE)[0].lParam, 1) << name;
        EXPECT_TRUE(m_home.Exists("Documents/" + c.saved)) << name;
        if (!c.bytes.empty()) {
          EXPECT_EQ(m_home.Read("Documents/" + c.saved), c.bytes) << name;
        }
        std::filesystem::remove(m_home / ("Documents/" + c.saved));
      }
      EXPECT_EQ(page->url(), shown) << name << ": the page stays";
      // A load the host gives afterwards is the next result heard: nothing came before it.
      ASSERT_EQ(window->LoadURL(W(Web("title.html")).c_str(), nullptr), CEF_LOAD_URL_LOADED);
      ASSERT_TRUE(PumpUntil([&] { return !LoadResults(target, heard).empty(); })) << name;
      EXPECT_EQ(LoadResults(target, heard), std::vector<UINT>{WM_BROWSER_LOAD_END}) << name;
      if (c.saved.empty()) {
        EXPECT_EQ(target.Count(WM_BROWSER_DOWNLOAD_STATE), 0u) << name;
      }
      EXPECT_TRUE(CloseWindow(window));
    }
  }
}

// The page steps in its own history first (a new entry, a replaced one, an anchor, also at the
// same address, which the engine reports as no address change): a navigation that brings no
// document posts nothing still, and a reload of the entry stepped to is a load of its own.
TEST_F(NoDocument, AfterThePagesOwnHistoryStepsNothingIsPostedForNoDocumentAndAReloadLoads) {
  const struct {
    const char* step;
    const char* then;  // a script of the page's, or "reload" by the host
    bool loads;
    // clang-format off
  } cases[] = {
      {"history.pushState(1, '', 'pushed.html')",      "go('nocontent')",    false},
      {"history.replaceState(1, '', 'replaced.html')", "go('resetcontent')", false},
      {"location.hash = 'anchor'",                     "go('nocontent')",    false},
      {"history.pushState(1, '', location.href)",      "go('nocontent')",    false},
      {"history.replaceState(1, '', location.href)",   "follow('nocontent')", false},
      {"history.pushState(1, '', 'nodocument.html?pushed')",      "location.reload()", true},
      {"history.replaceState(1, '', 'nodocument.html?replaced')", "reload",            true},
      {"history.pushState(1, '', location.href)",                 "reload",            true},
  };
  // clang-format on
  for (const Starter starter : {Starter::kTrustedPage, Starter::kUntrustedPage}) {
    for (const auto& c : cases) {
      const std::string name = std::to_string(static_cast<int>(starter)) + " " + c.step + ", " + c.then;
      CEventTarget target;
      CKWChromeWnd* window = Open(target, starter);
      ASSERT_TRUE(window) << name;
      CKWWebPage* page = BrowserOf(window)->Page();
      const size_t heard = target.m_heard.size();
      const size_t stops = target.Count(WM_BROWSER_LOADING_DONE);
      RunScript(page, c.step);
      const QUrl stepped = page->url();
      if (std::string(c.then) == "reload") {
        window->ReloadPage();
      } else {
        RunScript(page, c.then);
      }
      ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE, stops + 1)) << name;
      EXPECT_EQ(page->url(), stepped) << name << ": the page stays";
      // A load the host gives afterwards is the next result heard after the reload's, if any.
      ASSERT_EQ(window->LoadURL(W(Web("title.html")).c_str(), nullptr), CEF_LOAD_URL_LOADED);
      ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOADING_DONE, stops + 2)) << name;
      EXPECT_EQ(LoadResults(target, heard), std::vector<UINT>(c.loads ? 2 : 1, WM_BROWSER_LOAD_END)) << name;
      for (const CHeard& end : target.Of(WM_BROWSER_LOAD_END)) EXPECT_EQ(end.lParam, 200) << name;
      EXPECT_TRUE(CloseWindow(window));
    }
  }
}

// The history stream the engine writes is read only in the forms it has: another version, or
// fewer entries than it counts, gives no entry.
TEST(CommittedEntry, OnlyTheEnginesHistoryFormsAreRead) {
  const auto stream = [](qint32 version, qint32 count, qint32 current, int entries) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << version << count << current;
    for (int i = 0; i < entries; ++i) {
      out << QUrl(QStringLiteral("http://h/%1").arg(i)) << QStringLiteral("title") << QByteArray("state") << qint32(1)
          << false << QUrl() << qint32(0) << QUrl() << false << qint64(1000 + i) << qint32(200 + i);
      if (version >= 4) out << QUrl();
    }
    return bytes;
  };
  const CCommittedEntry read = ReadCommittedEntry(stream(4, 3, 1, 3));
  EXPECT_TRUE(read.known);
  EXPECT_EQ(read.index, 1);
  EXPECT_EQ(read.committed, 1001);
  EXPECT_EQ(read.httpStatus, 201);
  EXPECT_EQ(read.url, QUrl("http://h/1"));
  EXPECT_EQ(ReadCommittedEntry(stream(3, 2, 0, 2)).httpStatus, 200);
  const CCommittedEntry none = ReadCommittedEntry(stream(4, 0, -1, 0));
  EXPECT_TRUE(none.known);
  EXPECT_EQ(none.index, -1);
  EXPECT_FALSE(ReadCommittedEntry(stream(5, 1, 0, 1)).known);
  EXPECT_FALSE(ReadCommittedEntry(stream(4, 3, 1, 2)).known) << "an entry left out";
  EXPECT_FALSE(ReadCommittedEntry(stream(4, 1, 0, 2)).known) << "an entry more";
  EXPECT_FALSE(ReadCommittedEntry(QByteArray()).known);
}

}  // namespace
