// Test support of the browser core: the program folder the test runs in (see
// testsupport/BrowserCoreFolder.h), the Qt application as a shell makes and ends it, pages
// loaded and scripts run to their end (the test kit's waits while Qt runs), a client that
// records what pages send, and the lines of the logs.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CKWWebPage.h"
#include "IKWPageClient.h"
#include "KWBrowserCoreExports.h"
#include "platform/mfc/win_app.h"
#include "testbed/server/TestCertificates.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/TempFolder.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/web/PageLoad.h"

namespace core_testing {

using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ReadFile;

// The Qt application as the shells make it (AfxEnsureQtApplication: OpenGL contexts shared).
inline void EnsureApplication() {
  static char name[] = "browser-core-test";
  static char* argv[] = {name, nullptr};
  AfxEnsureQtApplication(1, argv);
}

// The end of a program that may have started the engine, as a shell's main ends: the engine,
// then the application. Only the application's end stops the engine's threads, and one of them
// left running beside exit() meets the statics it destroys.
inline void EndAsAShellEnds() {
  ShutdownBrowserEngine();
  AfxEndQtApplication();
}

// For a program's main: the application made now and ended as a shell's main ends it, however
// the main returns.
class CEngineProgram {
 public:
  CEngineProgram() { EnsureApplication(); }
  ~CEngineProgram() { EndAsAShellEnds(); }
  CEngineProgram(const CEngineProgram&) = delete;
  CEngineProgram& operator=(const CEngineProgram&) = delete;
};

// Loads the URL and waits for the end of the load: true when it succeeded.
inline bool Load(QWebEnginePage* page, const QString& url) { return testsupport::LoadPage(*page, url); }

// Runs the script in the page's main frame and waits for its value (at most `limit`).
inline QVariant RunScript(QWebEnginePage* page, const QString& script,
                          std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  bool done = false;
  QVariant result;
  page->runJavaScript(script, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  PumpUntil([&] { return done; }, limit);
  return result;
}

// Records every process message a page sends, in order.
class CRecordingClient : public IKWPageClient {
 public:
  struct Received {
    int page;
    CKWProcessMessage message;
  };
  bool OnProcessMessageReceived(CKWWebPage* page, const CKWProcessMessage& message) override {
    m_received.push_back({page->GetIdentifier(), message});
    return true;
  }
  // Waits until `count` messages have come.
  bool WaitFor(size_t count) {
    return PumpUntil([&] { return m_received.size() >= count; });
  }
  std::vector<Received> m_received;
};

// The LogKit lines of the program folder's runtime log.
inline std::string RuntimeLog() { return ReadFile(testsupport::ProgramCopyFolder() + "/Logs/Runtime.log"); }

// The testbed's pages over HTTPS, with a server certificate of a private authority the engine
// does not trust: every load of it meets a certificate error.
class CUntrustedHttps {
 public:
  CUntrustedHttps() {
    if (testbed::MakeTestCertificates(m_folder.Native(), m_certificates))
      m_server = std::make_unique<testbed::CTestbedProcess>(std::string(SUITE_SOURCE_DIR) + "/testbed/data",
                                                            m_certificates.serverCert, m_certificates.serverKey);
  }
  bool Start() { return m_server && m_server->Start(); }
  std::string Url(const std::string& path) const { return m_server->Url(path); }

 private:
  testsupport::CTempFolder m_folder{"browser-certs"};
  testbed::TestCertificates m_certificates;
  std::unique_ptr<testbed::CTestbedProcess> m_server;
};

}  // namespace core_testing
