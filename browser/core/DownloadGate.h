// Whether the pages of a browser window may start another download, as browsers' rule for
// multiple automatic downloads: the window's own page and every popup it opened share one
// gate. The first download goes ahead; after it, the next one needs the user's input to one of
// these pages since the last download went ahead (or the host's load of a URL): each further
// download is refused until then. A page adding frames of attachments by the dozen so raises
// one save dialog, not one for each.
//   a download, another 0.1 s later without the user: refused
//   a download, a click on the page, another: goes ahead
#pragma once

#include <chrono>
#include <optional>

#include "KWBrowserCoreExport.h"

class KWBROWSERCORE_API CDownloadGate {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Verdict {
    kAllow,
    kRefuse,
    kStartRefusing,  // the first one refused since the last went ahead: worth a line in the log
  };

  // A download asked for at `now`; `lastInput`: the user's last input to any page of the window.
  Verdict Ask(Clock::time_point now, Clock::time_point lastInput);
  // The host loads a URL: the next download goes ahead.
  void Open();

 private:
  std::optional<Clock::time_point> m_lastAllowed;
  bool m_refusing = false;
};
