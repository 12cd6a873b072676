// Address changes in place that a page makes without end: history.pushState with a new long
// path, as fast as the page can for a while (testbed page pushstate.html), in the core's
// browser window (the page of another origin that the host's page went to) against a bare
// QWebEngineView of a disk profile of its own showing the same page: the test kit's flood
// (testsupport/web/AddressFlood.h), which the hostile-page test bounds the same way. For each:
// the calls the page made, the longest the UI thread stood still (its waits for a CPU left out),
// the UI thread's CPU time (in all and per address change the engine took: it ignores calls
// beyond its own rate) and how long the host needed after the page's last call; for the window
// also the time its close takes. Then the ratio of the two UI-thread CPU times (window / bare).
//
// browser_address_bench [seconds] [path KB] (defaults 5 and 200). Runs in a temporary program
// folder, with the testbed server serving the page.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "BenchArgs.h"
#include "BrowserMessages.h"
#include "CEngineBrowser.h"
#include "CKWChromeWnd.h"
#include "CKWClientHandler.h"
#include "CoreTestSupport.h"
#include "KWBrowserCoreExports.h"
#include "platform/win32.h"
#include "testsupport/BrowserCoreFolder.h"
#include "testsupport/web/AddressFlood.h"

namespace {

using namespace core_testing;
using Clock = std::chrono::steady_clock;

int s_loadEnds = 0;

LRESULT CALLBACK Target(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_BROWSER_LOAD_END) ++s_loadEnds;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

double Seconds(std::chrono::nanoseconds time) { return 1e-9 * static_cast<double>(time.count()); }

void Print(const char* name, const testsupport::CAddressFlood& flood) {
  std::printf(
      "%s: %d calls (%d taken by the engine, %d address changes heard), longest stand-still %lld ms, UI thread "
      "CPU %.2f s (%.2f ms per address change), done %.2f s after the page's last call\n",
      name, flood.calls, flood.taken, flood.heard, static_cast<long long>(flood.longestStill.count()),
      Seconds(flood.cpu), 1e3 * Seconds(flood.CpuPerChange()), Seconds(flood.afterLastCall));
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(argc, argv, "[seconds] [path KB]",
                        "A page of another origin calls history.pushState with new paths of that many KB (default\n"
                        "200) as fast as it can for that many seconds (default 5), in the core's browser window\n"
                        "(CKWChromeWnd) and then in a bare QWebEngineView showing the same page. Reports for each the\n"
                        "calls made, the longest the UI thread stood still (its waits for a CPU left out), the UI\n"
                        "thread's CPU time (in all and per address change the engine took) and the time the host\n"
                        "needed after the page's last call (the window: also its close), then the ratio of the two\n"
                        "UI-thread CPU times (window / bare). Aim: ratio at most 1.5, stand-still under 100 ms. The\n"
                        "engine lets about 200 address changes through per 10 s and ignores the other calls. Runs in\n"
                        "a temporary program folder.",
                        2);
  if (args.HelpAsked()) return args.PrintHelp();
  int seconds = 5, pathKB = 200;
  if (!args.Known() || !args.Number(0, "seconds", 1, 3600, seconds) || !args.Number(1, "path KB", 1, 1024, pathKB))
    return CBenchArgs::kBadArguments;
  if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, testsupport::BrowserCoreFolder());
  const CEngineProgram program;  // ended as a shell ends, however main returns
  testbed::CTestbedProcess server(std::string(SUITE_SOURCE_DIR) + "/testbed/data");
  if (!server.Start() || InitializeBrowserEngine(nullptr) != 1) return 2;
  const std::string otherOrigin = "http://localhost:" + std::to_string(server.Port()) + "/web/pushstate.html";
  const testsupport::CPushes pushes = testsupport::PushFor(seconds, pathKB * 1024);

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
  const testsupport::CAddressFlood windowFlood = testsupport::FloodAddresses(*page, pushes, [window] {
    return QString::fromWCharArray(window->GetCurrentURL() ? window->GetCurrentURL() : L"");
  });
  const auto closing = Clock::now();
  const bool closed = PumpUntil([&] { return window->SafeClose() == TRUE; }, std::chrono::minutes(10));
  const std::chrono::nanoseconds closeTime = Clock::now() - closing;
  delete window;

  const testsupport::CAddressFlood bareFlood = testsupport::FloodInBareView(QString::fromStdString(otherOrigin), pushes,
                                                                            testsupport::ProgramCopyFolder() + "/bare");
  if (!windowFlood.ended || !bareFlood.ended || !closed) return 6;

  std::printf("pushState for %d s with new paths of %d KB\n", seconds, pathKB);
  Print("window (CKWChromeWnd)", windowFlood);
  std::printf("window close (SafeClose until TRUE): %.2f s\n", Seconds(closeTime));
  Print("bare QWebEngineView", bareFlood);
  std::printf("UI thread CPU ratio (window / bare): %.2f in all, %.2f per address change\n",
              Seconds(windowFlood.cpu) / Seconds(bareFlood.cpu),
              Seconds(windowFlood.CpuPerChange()) / Seconds(bareFlood.CpuPerChange()));
  return 0;
}
