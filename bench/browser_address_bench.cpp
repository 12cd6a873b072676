// Address changes in place that a page makes without end: history.pushState with a new long
// path, as fast as the page can for a while (testbed page pushstate.html), in the core's
// browser window (the page of another origin that the host's page went to) against a bare
// QWebEngineView of a disk profile of its own showing the same page. For each: the calls the
// page made, the longest stall of a 10 ms timer on the UI thread (from the first call until the
// host has heard the last one), the UI thread's CPU time (in all and per address change the
// engine let through: it ignores calls beyond its own rate) and how long the host needed after
// the page's last call; for the window also the time its close takes. Then the ratio of the two
// UI-thread CPU times (window / bare).
//
// browser_address_bench [seconds] [path KB] (defaults 5 and 200); --help says so. Runs in a
// temporary program folder, with the testbed server serving the page.
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BrowserMessages.h"
#include "CEngineBrowser.h"
#include "CKWChromeWnd.h"
#include "CKWClientHandler.h"
#include "CoreTestSupport.h"
#include "KWBrowserCoreExports.h"
#include "platform/win32.h"
#include "testsupport/BrowserCoreFolder.h"

namespace {

using namespace core_testing;
using Clock = std::chrono::steady_clock;

constexpr char kUsage[] =
    "browser_address_bench [seconds] [path KB]   (defaults: 5 and 200)\n"
    "A page of another origin calls history.pushState with new paths of that many KB as fast as\n"
    "it can for that many seconds, in the core's browser window (CKWChromeWnd) and then in a bare\n"
    "QWebEngineView showing the same page. Reports for each the calls made, the longest stall of\n"
    "a 10 ms timer on the UI thread, the UI thread's CPU time (in all and per address change)\n"
    "and the time the host needed after the page's last call (the window: also its close), then\n"
    "the ratio of the two UI-thread CPU times (window / bare). Aim: ratio at most 1.5, stall under\n"
    "100 ms. The engine lets about 200 address changes through per 10 s and ignores the other calls.\n";

int s_loadEnds = 0;

LRESULT CALLBACK Target(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_BROWSER_LOAD_END) ++s_loadEnds;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The CPU time of the calling thread (the UI thread, where the engine's browser side runs).
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// A timer due every 10 ms: the longest time between two of its turns.
class CStallWatch {
 public:
  CStallWatch() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
    m_sinceLast.start();
    m_timer.start();
  }
  qint64 LongestMs() const { return std::max(m_longest, m_sinceLast.elapsed()); }

 private:
  QTimer m_timer;
  QElapsedTimer m_sinceLast;
  qint64 m_longest = 0;
};

struct CFlood {
  int calls = -1;  // made by the page
  int taken = 0;   // entries the engine took (it ignores calls beyond its own rate)
  int heard = 0;   // address changes the page object reported
  qint64 longestStallMs = 0;
  double cpuSeconds = 0;
  double afterLastCall = 0;  // from the page's last call until the host heard its end
};

// The page pushes for `seconds`; done when its title, set after its last call, has arrived.
CFlood Flood(QWebEnginePage* page, int seconds, int pathKB) {
  CFlood flood;
  auto counting = QObject::connect(page, &QWebEnginePage::urlChanged, [&flood] { ++flood.heard; });
  CStallWatch watch;
  const double cpuBefore = ThreadCpuSeconds();
  const auto asked = Clock::now();
  double calling = 0;  // the page's own time from its first call to its last
  page->runJavaScript(QStringLiteral("pushFor(%1, %2)").arg(seconds).arg(pathKB * 1024), [&](const QVariant& value) {
    const QVariantList answer = value.toList();
    if (answer.size() != 4) return;
    flood.calls = answer[0].toInt();
    flood.taken = answer[1].toInt();
    calling = 1e-3 * answer[3].toDouble();
  });
  const bool ended =
      PumpUntil([&] { return flood.calls >= 0 && page->title() == QStringLiteral("pushed %1").arg(flood.calls); },
                std::chrono::seconds(600));
  if (!ended) flood.calls = -1;
  flood.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
  flood.longestStallMs = watch.LongestMs();
  flood.afterLastCall = Seconds(asked) - calling;
  QObject::disconnect(counting);
  return flood;
}

void Print(const char* name, const CFlood& flood) {
  std::printf(
      "%s: %d calls (%d taken by the engine, %d address changes heard), longest stall %lld ms, UI thread "
      "CPU %.2f s (%.2f ms per address change), done %.2f s after the page's last call\n",
      name, flood.calls, flood.taken, flood.heard, static_cast<long long>(flood.longestStallMs), flood.cpuSeconds,
      1e3 * flood.cpuSeconds / std::max(1, flood.heard), flood.afterLastCall);
}

bool WantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, testsupport::BrowserCoreFolder());
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int pathKB = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  EnsureApplication();
  testbed::CTestbedProcess server(std::string(SUITE_SOURCE_DIR) + "/testbed/data");
  if (!server.Start() || InitializeBrowserEngine(nullptr) != 1) return 2;
  const std::string otherOrigin = "http://localhost:" + std::to_string(server.Port()) + "/web/pushstate.html";

  // The window: the host's page, then the page of another origin it goes to.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Target;
  wc.lpszClassName = L"AddressBenchTarget";
  RegisterClassExW(&wc);
  HWND target = CreateWindowExW(0, L"AddressBenchTarget", L"address bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                600, nullptr, nullptr, nullptr, nullptr);
  auto* window = static_cast<CKWChromeWnd*>(CreateCChromeWndInstance());
  if (!window->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, CWnd::FromHandle(target), 1, nullptr))
    return 3;
  if (window->LoadURL(win32::Utf8ToWide(server.Url("/web/window.html")).c_str(), nullptr) != CEF_LOAD_URL_CREATING ||
      !PumpUntil([] { return s_loadEnds == 1; }))
    return 4;
  QWebEnginePage* page = window->ClientHandler()->GetMainBrowser()->Page();
  page->runJavaScript(QString::fromStdString("location.href = '" + otherOrigin + "'"));
  if (!PumpUntil([] { return s_loadEnds == 2; })) return 4;
  const CFlood windowFlood = Flood(page, seconds, pathKB);
  const auto closing = Clock::now();
  const bool closed = PumpUntil([&] { return window->SafeClose() == TRUE; }, std::chrono::seconds(600));
  const double closeSeconds = Seconds(closing);
  delete window;

  QWebEngineProfile bareProfile(QStringLiteral("AddressBench"));
  bareProfile.setPersistentStoragePath(QString::fromStdString(testsupport::ProgramCopyFolder() + "/bare/storage"));
  bareProfile.setCachePath(QString::fromStdString(testsupport::ProgramCopyFolder() + "/bare/cache"));
  CFlood bareFlood;
  {
    QWebEngineView bare;
    bare.setPage(new QWebEnginePage(&bareProfile, &bare));
    bare.resize(800, 600);
    bare.show();
    if (!Load(bare.page(), QString::fromStdString(otherOrigin))) return 5;
    bareFlood = Flood(bare.page(), seconds, pathKB);
  }
  if (windowFlood.calls < 0 || bareFlood.calls < 0 || !closed) return 6;

  std::printf("pushState for %d s with new paths of %d KB\n", seconds, pathKB);
  Print("window (CKWChromeWnd)", windowFlood);
  std::printf("window close (SafeClose until TRUE): %.2f s\n", closeSeconds);
  Print("bare QWebEngineView", bareFlood);
  std::printf("UI thread CPU ratio (window / bare): %.2f in all, %.2f per address change\n",
              windowFlood.cpuSeconds / bareFlood.cpuSeconds,
              (windowFlood.cpuSeconds / std::max(1, windowFlood.heard)) /
                  (bareFlood.cpuSeconds / std::max(1, bareFlood.heard)));
  ShutdownBrowserEngine();
  return 0;
}
