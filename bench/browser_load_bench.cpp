// Page loads of a local testbed page: through the core's browser window (CKWChromeWnd, from
// LoadURL to WM_BROWSER_LOAD_END at the event target) against a bare QWebEngineView of a disk
// profile of its own (from load to loadFinished). The first load of each (the window's makes
// its browser) is timed apart; then the loads alternate in one run. Prints both and the ratio
// (window / bare).
//
// browser_load_bench [loads] (default 40). Runs in a temporary program folder, with the
// testbed server serving the page.
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BenchArgs.h"
#include "BrowserMessages.h"
#include "CKWChromeWnd.h"
#include "CoreTestSupport.h"
#include "KWBrowserCoreExports.h"
#include "testsupport/BrowserCoreFolder.h"
#include "platform/win32.h"

namespace {

using namespace core_testing;
using Clock = std::chrono::steady_clock;

int s_loadEnds = 0;

LRESULT CALLBACK Target(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_BROWSER_LOAD_END) ++s_loadEnds;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One load through the window: -1 when it did not end.
double WindowLoad(CKWChromeWnd* window, const std::wstring& url) {
  const int before = s_loadEnds;
  const auto start = Clock::now();
  const CEF_LOAD_URL_RESULT result = window->LoadURL(url.c_str(), nullptr);
  if (result != CEF_LOAD_URL_CREATING && result != CEF_LOAD_URL_LOADED) return -1;
  return PumpUntil([&] { return s_loadEnds > before; }) ? Seconds(start) : -1;
}

double BareLoad(QWebEngineView* view, const QString& url) {
  bool finished = false;
  auto connection = QObject::connect(view, &QWebEngineView::loadFinished, [&](bool) { finished = true; });
  const auto start = Clock::now();
  view->load(QUrl(url));
  const bool ended = PumpUntil([&] { return finished; });
  QObject::disconnect(connection);
  return ended ? Seconds(start) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[loads]",
      "Loads of a local testbed page (default 40) through the browser core's window (LoadURL to\n"
      "WM_BROWSER_LOAD_END) against a bare QWebEngineView (load to loadFinished), the first load of\n"
      "each timed apart: both times and their ratio (window / bare). Runs in a temporary program folder.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int loads = 40;
  if (!args.Known() || !args.Number(0, "number of loads", 1, 100000, loads)) return CBenchArgs::kBadArguments;
  if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, testsupport::BrowserCoreFolder());
  const CEngineProgram program;  // ended as a shell ends, however main returns
  testbed::CTestbedProcess server(std::string(SUITE_SOURCE_DIR) + "/testbed/data");
  if (!server.Start() || InitializeBrowserEngine(nullptr) != 1) return 2;
  const std::string page = server.Url("/web/window.html");

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Target;
  wc.lpszClassName = L"LoadBenchTarget";
  RegisterClassExW(&wc);
  HWND target = CreateWindowExW(0, L"LoadBenchTarget", L"load bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
  auto* window = static_cast<CKWChromeWnd*>(CreateCChromeWndInstance());
  if (!window->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, CWnd::FromHandle(target), 1, nullptr))
    return 3;

  QWebEngineProfile bareProfile(QStringLiteral("LoadBench"));
  bareProfile.setPersistentStoragePath(QString::fromStdString(testsupport::ProgramCopyFolder() + "/bare/storage"));
  bareProfile.setCachePath(QString::fromStdString(testsupport::ProgramCopyFolder() + "/bare/cache"));
  QWebEngineView bare;
  bare.setPage(new QWebEnginePage(&bareProfile, &bare));
  bare.resize(800, 600);
  bare.show();

  const double windowFirst = WindowLoad(window, win32::Utf8ToWide(page + "?first"));
  const double bareFirst = BareLoad(&bare, QString::fromStdString(page + "?first"));
  if (windowFirst < 0 || bareFirst < 0) return 4;
  double windowSeconds = 0, bareSeconds = 0;
  for (int i = 0; i < loads; ++i) {
    const std::string url = page + "?n=" + std::to_string(i);
    const double w = WindowLoad(window, win32::Utf8ToWide(url));
    const double b = BareLoad(&bare, QString::fromStdString(url));
    if (w < 0 || b < 0) return 5;
    windowSeconds += w;
    bareSeconds += b;
  }
  std::printf("first load (window makes its browser): window %.1f ms, bare view %.1f ms\n", 1e3 * windowFirst,
              1e3 * bareFirst);
  std::printf("loads: %d, alternating\n", loads);
  std::printf("window (LoadURL to WM_BROWSER_LOAD_END): %.1f ms each\n", 1e3 * windowSeconds / loads);
  std::printf("bare QWebEngineView (load to loadFinished): %.1f ms each\n", 1e3 * bareSeconds / loads);
  std::printf("ratio (window / bare): %.2f\n", windowSeconds / bareSeconds);
  PumpUntil([&] { return window->SafeClose() == TRUE; });
  delete window;
  return 0;
}
