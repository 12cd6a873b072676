// A page's flood of address changes in place, measured on the UI thread, where Qt WebEngine's
// browser side runs: the testbed's pushstate.html calls history.pushState with new long paths
// as fast as it can, and the flood ends when the host shows the last address the engine took.
// Almost all that the flood costs the thread is the engine's own work (copying the addresses),
// whose cost the build and the machine decide, so a bound on a host's figures holds only
// against the same flood in a bare QWebEngineView of the same run.
//
//   const CPushes pushes = PushMany(300, 100 * 1024);
//   const CAddressFlood window = FloodAddresses(*page, pushes, shown);
//   const CAddressFlood bare = FloodInBareView(url, pushes, folder);
//   EXPECT_LT(window.CpuPerChange(), 5 * bare.CpuPerChange());
#pragma once

#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

class QWebEnginePage;

namespace testsupport {

struct CAddressFlood {
  bool ended = false;  // the page answered and its last address was shown within the limit
  int calls = 0;       // pushState calls the page made
  int taken = 0;       // entries the engine took (it ignores the calls beyond its own rate)
  int heard = 0;       // address changes the page object reported
  // From the page's first call until its last address was shown: the UI thread's CPU time,
  // and the longest it stood still (its waits for a CPU left out).
  std::chrono::nanoseconds cpu{0};
  std::chrono::milliseconds longestStill{0};
  // From the page's last call until its last address was shown.
  std::chrono::nanoseconds afterLastCall{0};
  // A bare view's close after the flood: from asking the page to close until the engine let it
  // (its unload handlers run), or -1 when it never did.
  std::chrono::nanoseconds close{-1};

  std::chrono::nanoseconds CpuPerChange() const { return cpu / std::max(1, taken); }
};

// The page's calls: that many pushState calls, or as many as it can for that many seconds,
// each with a new path of `pathCharacters` characters.
struct CPushes {
  QString script;
  int pathCharacters = 0;
};
CPushes PushMany(int calls, int pathCharacters);
CPushes PushFor(int seconds, int pathCharacters);

// Runs `flood` (PushMany or PushFor) in `page`, which shows pushstate.html, until the address
// `shown` gives is the last one the engine took (or `limit` has passed: not ended).
CAddressFlood FloodAddresses(QWebEnginePage& page, const CPushes& flood, const std::function<QString()>& shown,
                             std::chrono::milliseconds limit = std::chrono::minutes(10));

// The same flood in a bare QWebEngineView (800 × 600) of a disk profile of its own under
// `folder`, loaded with `url` (pushstate.html) first, then closed as a browser window closes
// its page; not ended when the page did not load.
CAddressFlood FloodInBareView(const QString& url, const CPushes& flood, const std::string& folder,
                              std::chrono::milliseconds limit = std::chrono::minutes(10));

}  // namespace testsupport
