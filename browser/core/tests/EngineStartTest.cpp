// The engine's start and end in a process: what the start needs and makes, and that the
// shutdown deletes what the engine holds, once.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "CKWWebPage.h"
#include "CoreModule.h"
#include "CoreRuntime.h"
#include "CoreTestSupport.h"
#include "KWBrowserCoreExports.h"
#include "engine/EngineRuntime.h"
#include "testsupport/HostProgram.h"

namespace {

using namespace core_testing;

// Runs the host program (CoreHost.cpp) in the test's program folder; its "name=value" lines.
std::map<std::string, std::string> RunHost(const std::string& made) {
  const std::string host = testsupport::ProgramCopyFolder() + "/browser_core_host";
  std::filesystem::copy_file(std::string(SUITE_TEST_BIN_DIR) + "/browser_core_host", host,
                             std::filesystem::copy_options::overwrite_existing);
  testsupport::RunResult run =
      testsupport::RunProgram(host, {made}, testsupport::HostOptions({}, testsupport::ProgramCopyFolder()));
  std::map<std::string, std::string> values{{"exit", std::to_string(run.code)}};
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Loaded by name after the program made its Qt application, as the loader loads the core:
// without the application, or with one that shares no OpenGL contexts, nothing starts; the
// other engine functions are harmless before a start, and shutdowns after one stop it once.
TEST(EngineStart, ThroughItsExportsTheEngineStartsOnlyWithTheShellsQtApplication) {
  const struct {
    const char* made;
    const char* initialize;
    const char* reason;
  } cases[] = {
      {"none", "0", "did not start: there is no Qt application"},
      {"unshared", "0", "did not start: the Qt application was made without Qt::AA_ShareOpenGLContexts"},
      {"shell", "1", "The browser engine started"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(testsupport::ProgramCopyFolder() + "/Logs/Runtime.log");
    std::map<std::string, std::string> host = RunHost(c.made);
    EXPECT_EQ(host["exit"], "0") << c.made;
    EXPECT_EQ(host.count("missing"), 0u) << c.made << ": " << host["missing"];
    EXPECT_EQ(host["initialize"], c.initialize) << c.made;
    EXPECT_EQ(host["count"], "0") << c.made;
    EXPECT_EQ(host["tryclose"], "1") << c.made;
    EXPECT_LT(std::stoi(host["subprocess"]), 0) << c.made;
    const std::string log = RuntimeLog();
    EXPECT_NE(log.find(c.reason), std::string::npos) << c.made << "\n" << log;
    EXPECT_EQ(Occurrences(log, "has shut down"), std::string(c.initialize) == "1" ? 1u : 0u) << c.made;
  }
}

TEST(EngineStart, MakesItsFoldersSpeaksChineseLogsAndShutsDownOnce) {
  EnsureApplication();
  // The program's own message handler, installed before the engine's.
  static std::mutex s_lock;
  static std::vector<QString> s_heard;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard<std::mutex> lock(s_lock);
    if (text.startsWith("engine log probe")) s_heard.push_back(text);
  });

  ASSERT_EQ(InitializeBrowserEngine(GetModuleHandleW(nullptr)), 1);
  EXPECT_EQ(InitializeBrowserEngine(GetModuleHandleW(nullptr)), 1);  // runs already: nothing changes
  const std::string engineFolder = testsupport::ProgramCopyFolder() + "/NewCefEngine/";
  EXPECT_EQ(kwcore::CoreFolder(), win32::Utf8ToWide(engineFolder));
  EXPECT_TRUE(std::filesystem::is_directory(engineFolder + "KWWeb/Cache"));
  EXPECT_TRUE(std::filesystem::is_directory(engineFolder + "KWWeb/UserData"));
  ASSERT_NE(kwengine::Profile(), nullptr);
  EXPECT_EQ(kwengine::Profile()->persistentStoragePath().toStdString(), engineFolder + "KWWeb/UserData");

  // The application's switches became the engine's flags, without the certificate switch.
  const std::string flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString();
  EXPECT_NE(flags.find("--disable-gpu --disable-gpu-compositing"), std::string::npos) << flags;
  EXPECT_NE(flags.find("--disable-surfaces --lang=zh-CN"), std::string::npos) << flags;
  EXPECT_EQ(flags.find("ignore-certificate-errors"), std::string::npos) << flags;
  EXPECT_EQ(flags.find("--no-sandbox") != std::string::npos, geteuid() == 0) << flags;

  QPointer<CKWWebPage> page = CKWWebPage::Create(nullptr, nullptr);
  ASSERT_TRUE(page);
  QPointer<QWebEngineView> view = new QWebEngineView;
  view->setPage(page);
  ASSERT_TRUE(Load(page, "data:text/html,<p>languages</p>"));
  EXPECT_EQ(RunScript(page, "navigator.languages[0]").toString(), "zh-CN");

  // The engine's Qt messages go to the application folder's engine log, and still on.
  qWarning("engine log probe one");
  EXPECT_NE(
      ReadFile(testsupport::ProgramCopyFolder() + "/Logs/cef_debug.log").find(":WARNING:default] engine log probe one"),
      std::string::npos);
  EXPECT_EQ(s_heard, std::vector<QString>{"engine log probe one"});

  EXPECT_NE(kwcore::PopupIcon(), nullptr);
  EXPECT_EQ(GetLiveBrowserCount(), 0);
  EXPECT_TRUE(TryCloseCef());
  EXPECT_LT(ExcuteCefSubProcess(GetModuleHandleW(nullptr)), 0);
  DoCefMessageLoop();

  ShutdownBrowserEngine();
  EXPECT_TRUE(page.isNull());
  EXPECT_TRUE(view.isNull());
  EXPECT_EQ(kwengine::Profile(), nullptr);
  EXPECT_EQ(CKWWebPage::Create(nullptr, nullptr), nullptr);  // no engine, no page
  ShutdownBrowserEngine();
  EXPECT_EQ(Occurrences(RuntimeLog(), "has shut down"), 1u);
  qWarning("engine log probe two");
  EXPECT_EQ(ReadFile(testsupport::ProgramCopyFolder() + "/Logs/cef_debug.log").find("engine log probe two"),
            std::string::npos);
  EXPECT_EQ(s_heard, (std::vector<QString>{"engine log probe one", "engine log probe two"}));
  qInstallMessageHandler(nullptr);
}

}  // namespace
