// Round trips from a page to the host and back: the page calls
// external.OnWebCallNativeJsCommon, the core's bridge hands the call to the page's client,
// and the client answers with runJavaScript, which makes the page call again. Against it,
// the same loop over a bare QWebChannel object in a page of its own profile, answering the
// same way. One run after a warm-up, in blocks taken in turn; prints both times and the
// ratio (bridge / bare).
//
// browser_bridge_bench [round trips] (default 2000). Runs in a temporary program folder, with
// the testbed server serving the page.
#include <QApplication>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "BenchArgs.h"
#include "CoreTestSupport.h"
#include "KWBrowserCoreExports.h"
#include "testsupport/BrowserCoreFolder.h"

namespace {

using namespace core_testing;
using Clock = std::chrono::steady_clock;

// Every arrival makes the page go again, until `target` have arrived.
struct CLoop {
  int arrived = 0;
  int target = 0;
  std::function<void()> answer;
  void Arrive() {
    if (++arrived < target) answer();
  }
};

class CBridgeClient : public IKWPageClient {
 public:
  explicit CBridgeClient(CLoop& loop) : m_loop(loop) {}
  bool OnProcessMessageReceived(CKWWebPage*, const CKWProcessMessage&) override {
    m_loop.Arrive();
    return true;
  }

 private:
  CLoop& m_loop;
};

class CBareObject : public QObject {
  Q_OBJECT

 public:
  explicit CBareObject(CLoop& loop) : m_loop(loop) {}
  Q_INVOKABLE void call(const QString&) { m_loop.Arrive(); }

 private:
  CLoop& m_loop;
};

// The time `trips` round trips take; the page's `go()` starts the next call.
double Measure(QWebEnginePage* page, CLoop& loop, int trips) {
  loop.arrived = 0;
  loop.target = trips;
  loop.answer = [page] { page->runJavaScript(QStringLiteral("go()")); };
  const auto start = Clock::now();
  loop.answer();
  if (!PumpUntil([&] { return loop.arrived >= trips; }, std::chrono::seconds(600))) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kBlocks = 10;

const char kGoBridge[] = "window.go = function () { external.OnWebCallNativeJsCommon('ping'); };";
const char kGoBare[] = "window.go = function () { window.bare.call('ping'); };";

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[round trips]",
      "Page-to-host round trips (default 2000) through the browser core's script bridge against a bare\n"
      "QWebChannel object answering alike, in blocks taken in turn after a warm-up: both times and their\n"
      "ratio (bridge / bare). Runs in a temporary program folder, the page served by a testbed-server.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int trips = 2000;
  if (!args.Known() || !args.Number(0, "number of round trips", 1, 10000000, trips)) return CBenchArgs::kBadArguments;
  if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, testsupport::BrowserCoreFolder());
  const CEngineProgram program;  // ended as a shell ends, however main returns
  testbed::CTestbedProcess server(std::string(SUITE_SOURCE_DIR) + "/testbed/data");
  if (!server.Start() || InitializeBrowserEngine(nullptr) != 1) return 2;
  const QString url = QString::fromStdString(server.Url("/web/slow.html"));

  CLoop bridgeLoop;
  CBridgeClient client(bridgeLoop);
  CKWWebPage* bridged = CKWWebPage::Create(&client, nullptr);
  bridged->TrustHostUrl(QUrl(url));
  if (!Load(bridged, url)) return 3;
  RunScript(bridged, kGoBridge);

  // The bare page: Qt's qwebchannel.js and one object, in a profile of its own.
  CLoop bareLoop;
  QWebEngineProfile bareProfile;
  QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  channelScript.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setSourceCode(QString::fromUtf8(channelScript.readAll()) +
                       "\nnew QWebChannel(qt.webChannelTransport, function (c) { window.bare = c.objects.bare; });");
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  bareProfile.scripts()->insert(script);
  auto* bare = new QWebEnginePage(&bareProfile);
  QWebChannel channel;
  CBareObject object(bareLoop);
  channel.registerObject(QStringLiteral("bare"), &object);
  bare->setWebChannel(&channel);
  if (!Load(bare, url) || !PumpUntil([&] { return RunScript(bare, "!!window.bare").toBool(); })) return 4;
  RunScript(bare, kGoBare);

  Measure(bridged, bridgeLoop, std::min(200, trips));  // warm-up
  Measure(bare, bareLoop, std::min(200, trips));
  // Ten blocks each, taken in turn, so that a change in the machine's load falls on both.
  double bridgeSeconds = 0, bareSeconds = 0;
  for (int block = 0; block < kBlocks; ++block) {
    const int blockTrips = trips / kBlocks + (block < trips % kBlocks ? 1 : 0);
    if (blockTrips == 0) continue;
    const double bridgeBlock = Measure(bridged, bridgeLoop, blockTrips);
    const double bareBlock = Measure(bare, bareLoop, blockTrips);
    if (bridgeBlock < 0 || bareBlock < 0) return 5;
    bridgeSeconds += bridgeBlock;
    bareSeconds += bareBlock;
  }
  std::printf("round trips: %d\n", trips);
  std::printf("bridge (external.OnWebCallNativeJsCommon): %.3f s, %.1f us each\n", bridgeSeconds,
              1e6 * bridgeSeconds / trips);
  std::printf("bare QWebChannel object:                   %.3f s, %.1f us each\n", bareSeconds,
              1e6 * bareSeconds / trips);
  std::printf("ratio (bridge / bare): %.2f\n", bridgeSeconds / bareSeconds);
  delete bare;
  return 0;
}

#include "browser_bridge_bench.moc"
