// The page objects as pages use them: what a trusted page's calls bring to the window's
// client and what the page gets back, and that other pages and frames reach nothing.
#include <QImage>

#include <filesystem>

#include "BridgeTestSupport.h"
#include "CoreModule.h"
#include "PageFunctions.h"
#include "testsupport/Files.h"

namespace {

using namespace core_testing;

class Bridge : public BridgeTest {};

TEST_F(Bridge, ATrustedPagesCallsReachTheClientAsDeclaredAndTheAnswersComeBack) {
  CRecordingClient client;
  QWebEngineView* view = nullptr;
  CKWWebPage* page = OpenWindow(&client, Web("bridge.html"), &view);
  ASSERT_TRUE(page);
  // Before anything was saved there is nothing to get.
  EXPECT_EQ(Call(page, "windowexternal.GetString('k')"), "undefined");
  // The call of the page's inline script, made while it loaded, was held until the bridge
  // was up, and arrived.
  ASSERT_TRUE(client.WaitFor(1));
  EXPECT_EQ(Texts(client.m_received[0].message), (std::vector<std::wstring>{L"OnClickEvent", L"inline"}));
  EXPECT_EQ(client.m_received[0].page, page->GetIdentifier());

  using Sent = std::vector<std::vector<std::wstring>>;
  const struct {
    const char* call;
    const char* pageGets;
    Sent sent;
  } cases[] = {
      {"external.OnClickEvent('a')", "undefined", {{L"OnClickEvent", L"a"}}},
      {"external.OnClickEvent()", "undefined", {{L"OnClickEvent", L""}}},
      {"external.OnClickEvent(42)", "undefined", {{L"OnClickEvent", L""}}},
      {"external.OnWebCallNativeJsCommon('中文 {\"k\":1}')",
       "undefined",
       {{L"OnWebCallNativeJsCommon", L"中文 {\"k\":1}"}}},
      {"windowexternal.ExportHtmlTableToExcel('r.xls', '<table></table>')",
       "undefined",
       {{L"ExportHtmlTableToExcel", L"r.xls", L"<table></table>"}}},
      {"windowexternal.ExportHtmlTableToExcel('only')", "undefined", {{L"ExportHtmlTableToExcel", L"only", L""}}},
      {"windowexternal.SetOpenTitle('t', 'extra')", "undefined", {{L"SetOpenTitle", L"t"}}},
      {"windowexternal.GetUserID('u')", "undefined", {}},
      {"windowexternal.SetWindow('w')", "undefined", {}},
      {"windowexternal.SetFontSize('12')", "undefined", {}},
      {"windowexternal.SaveString('')", "0", {}},
      {"windowexternal.GetString('k')", "undefined", {}},  // an empty text is no value
      {"windowexternal.SaveString('x 中')", "0", {}},
      {"windowexternal.GetString('any key')", "\"x 中\"", {}},
  };
  size_t seen = client.m_received.size();
  int fence = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(Call(page, c.call), c.pageGets) << c.call;
    // A fence behind the call: what arrives before it is all the call sent.
    const std::wstring mark = L"fence " + std::to_wstring(++fence);
    RunScript(page, QString::fromStdWString(L"external.OnClickEvent('" + mark + L"')"));
    ASSERT_TRUE(PumpUntil([&] {
      return !client.m_received.empty() &&
             client.m_received.back().message.arguments == std::vector<std::wstring>{mark};
    })) << c.call;
    Sent sent;
    for (size_t i = seen; i + 1 < client.m_received.size(); ++i) sent.push_back(Texts(client.m_received[i].message));
    EXPECT_EQ(sent, c.sent) << c.call;
    seen = client.m_received.size();
  }

  // Another page of the same origin gets the saved text; a page of another origin, even one
  // its host trusts, has a text of its own.
  CRecordingClient otherClient;
  CKWWebPage* samePage = OpenWindow(&otherClient, Web("bridge.html?second"));
  ASSERT_TRUE(samePage);
  EXPECT_EQ(Call(samePage, "windowexternal.GetString('k')"), "\"x 中\"");
  CKWWebPage* otherSite = OpenWindow(&otherClient, OtherOrigin("bridge.html"));
  ASSERT_TRUE(otherSite);
  EXPECT_EQ(Call(otherSite, "windowexternal.GetString('k')"), "undefined");
  EXPECT_EQ(Call(otherSite, "windowexternal.SaveString('l')"), "0");
  EXPECT_EQ(Call(otherSite, "windowexternal.GetString('k')"), "\"l\"");
  EXPECT_EQ(Call(page, "windowexternal.GetString('k')"), "\"x 中\"");

  // The bridge page with its results, for people to look at.
  QImage shot;
  ASSERT_TRUE(PumpUntil([&] {
    PumpFor(std::chrono::milliseconds(100));  // a grab right after painting can still be blank
    shot = view->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2) != QColor(Qt::white) &&
           shot.pixelColor(shot.width() / 2, shot.height() / 2) != QColor(Qt::black);
  }));
  EXPECT_FALSE(testsupport::SavePng(shot, "browser", "bridge-page").empty());
}

// The page objects are made from the table of page functions: each function is there with
// its declared parameters, and nothing else.
TEST_F(Bridge, ThePageObjectsHoldTheTablesFunctionsWithTheirDeclaredParameters) {
  CRecordingClient client;
  CKWWebPage* page = OpenWindow(&client, Web("bridge.html"));
  ASSERT_TRUE(page);
  std::string expected[2];
  for (const CPageFunction& function : kPageFunctions) {
    std::string& list = expected[function.object == PageObject::kWindowExternal ? 0 : 1];
    list += (list.empty() ? "" : ",") + QString::fromWCharArray(function.name).toStdString() + "/" +
            std::to_string(kwcore::ParameterCountOf(function));
  }
  const auto functionsOf = [&](const char* object) {
    return RunScript(page, QString::fromLatin1("Object.keys(%1).filter(function (k) { return typeof %1[k] === "
                                               "'function'; }).map(function (k) { return k + '/' + %1[k].length; })"
                                               ".join(',')")
                               .arg(QLatin1String(object)))
        .toString()
        .toStdString();
  };
  EXPECT_EQ(functionsOf("windowexternal"), expected[0]);
  EXPECT_EQ(functionsOf("external"), expected[1]);
  EXPECT_EQ(kwcore::ParameterCountOf({PageFunctionId::kGetUserID, PageObject::kExternal, L"f", "", {}}), 0);
}

TEST_F(Bridge, APagesOwnWindowexternalKeepsItsMembersAndInstallationPagesAreTrusted) {
  CRecordingClient client;
  CKWWebPage* own = OpenWindow(&client, Web("own.html"));
  ASSERT_TRUE(own);
  EXPECT_EQ(
      RunScript(own, "windowexternal.Mine() + ' ' + windowexternal.version + ' ' + typeof windowexternal.SaveString")
          .toString(),
      "mine 3 function");
  RunScript(own, "external.OnClickEvent('own')");
  ASSERT_TRUE(client.WaitFor(1));
  EXPECT_EQ(Texts(client.m_received.back().message), (std::vector<std::wstring>{L"OnClickEvent", L"own"}));

  // Files of the core's html folder may call without the host naming them; other files,
  // also through a link in that folder, not.
  const std::string html = testsupport::ProgramCopyFolder() + "/NewCefEngine/html";
  std::filesystem::create_directories(html);
  std::filesystem::copy_file(std::string(SUITE_SOURCE_DIR) + "/testbed/data/web/bridge.html", html + "/bridge.html");
  std::filesystem::copy_file(std::string(SUITE_SOURCE_DIR) + "/testbed/data/web/bridge.html",
                             testsupport::ProgramCopyFolder() + "/elsewhere.html");
  std::filesystem::create_symlink(testsupport::ProgramCopyFolder() + "/elsewhere.html", html + "/link.html");
  for (const std::string& file :
       {html + "/bridge.html", html + "/link.html", testsupport::ProgramCopyFolder() + "/elsewhere.html"}) {
    const bool trusted = file == html + "/bridge.html";
    CRecordingClient fileClient;
    CKWWebPage* page = CKWWebPage::Create(&fileClient, nullptr);
    ASSERT_TRUE(Load(page, QUrl::fromLocalFile(QString::fromStdString(file)).toString())) << file;
    EXPECT_EQ(Call(page, "windowexternal.SaveString('f')"), trusted ? "0" : "undefined") << file;
    RunScript(page, "external.OnClickEvent('file')");
    if (trusted) {
      EXPECT_TRUE(fileClient.WaitFor(2)) << file;  // the inline call and this one
    } else {
      PumpFor(std::chrono::milliseconds(300));
      EXPECT_TRUE(fileClient.m_received.empty()) << file;
    }
    delete page;
  }
}

TEST_F(Bridge, UntrustedPagesAndFramesReachNothingAndAreLoggedWithoutTheirTexts) {
  CRecordingClient client;
  CKWWebPage* page = OpenWindow(&client, Web("bridge.html"));
  ASSERT_TRUE(page);
  EXPECT_EQ(Call(page, "windowexternal.SaveString('secret')"), "0");
  ASSERT_TRUE(client.WaitFor(1));  // the inline call

  // Frames get no page objects and no channel; a prompt made up as the bridge's answers only
  // a frame whose own origin is trusted.
  RunScript(page, QString::fromStdString("loadFrame(" + Quoted(OtherOrigin("frame.html")) + ")"));
  ASSERT_TRUE(PumpUntil([&] { return !RunScript(page, "window.frameReport").isNull(); }));
  EXPECT_EQ(
      RunScript(page, "window.frameReport").toString(),
      R"({"windowexternal":"undefined","external":"undefined","transport":"undefined","forgedGetString":"null"})");
  RunScript(page, "loadFrame('frame.html')");  // the page's own origin
  ASSERT_TRUE(PumpUntil([&] { return !RunScript(page, "window.frameReport").isNull(); }));
  EXPECT_EQ(
      RunScript(page, "JSON.parse(window.frameReport).windowexternal + ' ' + JSON.parse(window.frameReport).transport")
          .toString(),
      "undefined undefined");

  // The page goes to another origin by itself: nothing it calls arrives or answers.
  ASSERT_TRUE(Navigate(page, OtherOrigin("bridge.html")));
  EXPECT_EQ(Call(page, "windowexternal.GetString('k')"), "undefined");
  EXPECT_EQ(Call(page, "windowexternal.SaveString('theirs')"), "undefined");
  Call(page, "external.OnClickEvent('from elsewhere')");
  Call(page, "windowexternal.ExportHtmlTableToExcel('x.xls', 'table text')");
  // Also straight over the channel, past the page objects.
  RunScript(page,
            "new QWebChannel(qt.webChannelTransport, function (c) { c.objects.kwbridge.invoke('OnClickEvent', "
            "['direct']); })");
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_EQ(client.m_received.size(), 1u);

  const std::string log = RuntimeLog();
  const std::string origin = "http://localhost:" + std::to_string(s_server->Port());
  // The first dropped call is named, the few others only counted.
  const size_t first = log.find("from " + origin + " dropped");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("from " + origin + " dropped", first + 1), std::string::npos) << log;
  for (const char* text : {"theirs", "from elsewhere", "table text", "direct"})
    EXPECT_EQ(log.find(text), std::string::npos) << text;

  // Back on the trusted origin, the saved text is still there.
  ASSERT_TRUE(Navigate(page, Web("bridge.html")));
  EXPECT_EQ(Call(page, "windowexternal.GetString('k')"), "\"secret\"");
}

}  // namespace
