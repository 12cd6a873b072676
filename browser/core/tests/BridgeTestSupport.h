// The script bridge's tests: the engine started once per test program, the testbed server
// serving testbed/data (the pages of testbed/data/web at /web/ of 127.0.0.1 and, as a
// second origin, of localhost), pages of windows the tests open, and calls run in them.
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineView>

#include <memory>
#include <string>
#include <vector>

#include "CKWWebPage.h"
#include "CTrustedOrigins.h"
#include "CoreTestSupport.h"
#include "KWBrowserCoreExports.h"

namespace core_testing {

class BridgeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureApplication();
    s_server = new testbed::CTestbedProcess(std::string(SUITE_SOURCE_DIR) + "/testbed/data");
    s_serverStarted = s_server->Start();
    s_engineStarted = InitializeBrowserEngine(GetModuleHandleW(nullptr)) == 1;
  }
  static void TearDownTestSuite() {
    ShutdownBrowserEngine();  // deletes the pages and views the tests left
    delete s_server;
    s_server = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_serverStarted);
    ASSERT_TRUE(s_engineStarted);
  }

  // http://127.0.0.1:<port>/web/<page>
  static std::string Web(const std::string& page) { return s_server->Url("/web/" + page); }
  // The same page from the second origin, http://localhost:<port>/web/<page>.
  static std::string OtherOrigin(const std::string& page) {
    return "http://localhost:" + std::to_string(s_server->Port()) + "/web/" + page;
  }

  // A browser window's page for `client`, loaded with a URL the host gives it (trusted).
  static CKWWebPage* OpenWindow(IKWPageClient* client, const std::string& url, QWebEngineView** view = nullptr) {
    CKWWebPage* page = CKWWebPage::Create(client, std::make_shared<CTrustedOrigins>());
    if (!page) return nullptr;
    if (view) {
      *view = new QWebEngineView;
      (*view)->setPage(page);
      (*view)->resize(720, 560);
      (*view)->show();
    }
    page->TrustHostUrl(QUrl(QString::fromStdString(url)));
    return Load(page, QString::fromStdString(url)) ? page : nullptr;
  }

  // The page navigates itself (a link, a script): no URL of the host's.
  static bool Navigate(CKWWebPage* page, const std::string& url) {
    bool finished = false, ok = false;
    auto connection = QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool success) {
      finished = true;
      ok = success;
    });
    page->runJavaScript(QString::fromStdString("location.href = " + Quoted(url) + ";"));
    PumpUntil([&] { return finished; });
    QObject::disconnect(connection);
    return ok && page->url() == QUrl(QString::fromStdString(url));
  }

  // Runs `call` through bridge.html's run(): "undefined" or the value as JSON.
  static std::string Call(CKWWebPage* page, const std::string& call) {
    return RunScript(page, QString::fromStdString("run(" + Quoted(call) + ", function () { return " + call + "; })"))
        .toString()
        .toStdString();
  }

  static std::string Quoted(const std::string& text) {
    QByteArray json = QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    return json.mid(1, json.size() - 2).toStdString();
  }

  static testbed::CTestbedProcess* s_server;
  static bool s_serverStarted;
  static bool s_engineStarted;
};

inline testbed::CTestbedProcess* BridgeTest::s_server = nullptr;
inline bool BridgeTest::s_serverStarted = false;
inline bool BridgeTest::s_engineStarted = false;

// A process message in a comparable form.
inline std::vector<std::wstring> Texts(const CKWProcessMessage& message) {
  std::vector<std::wstring> texts{message.name};
  texts.insert(texts.end(), message.arguments.begin(), message.arguments.end());
  return texts;
}

}  // namespace core_testing
