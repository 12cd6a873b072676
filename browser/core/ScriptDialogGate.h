// Whether the pages of a browser window may show their next script dialog (alert, confirm,
// prompt). The window's own page and every popup it opened share one gate, so popups do not
// multiply what a page may ask. After kRowLimit dialogs in a row - each one asked for within
// kRowGap of the end of the one before, without the user's input to any of these pages between
// them - further dialogs are suppressed, and a page that asked for one stays silent until it
// shows another document, as browsers offer after a few boxes ("prevent this page from creating
// more dialogs"). The row begins anew with the user's input, after a pause longer than kRowGap,
// or when the window's own page shows another document (the boxes its load brought, shown by
// the new document while it loaded, stay in the row). A page that shows a box on every click of
// the user's is never stopped.
//   boxes at 0 s, 0.5 s, 1 s (each answered at once), the fourth at 1.5 s: suppressed
//   one box every 2.3 s: the fourth suppressed
//   three boxes of the page, then one of its popup: the popup's suppressed
//   the same with a click on the page before the fourth: shown (a new row begins)
#pragma once

#include <chrono>
#include <map>
#include <vector>

#include "KWBrowserCoreExport.h"

class KWBROWSERCORE_API CScriptDialogGate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRowLimit = 3;
  static constexpr std::chrono::milliseconds kRowGap{60000};

  enum class Verdict {
    kShow,
    kSuppress,
    kStartSuppressing,  // the page's first one suppressed: worth a line in the log
  };

  // Page `page` (a browser's identifier) asks for a dialog at `now`; `lastInput`: the user's
  // last input to any page of the window.
  Verdict Ask(int page, Clock::time_point now, Clock::time_point lastInput);
  // The dialog shown has ended at `end`.
  void Ended(Clock::time_point end);
  // The page shows another document, whose load began at `loadStart`: it may speak again once
  // the row allows it (unless it was silenced while it loaded).
  void NewDocument(int page, Clock::time_point loadStart);
  // The window's own page shows another document, whose load began at `loadStart`: a new row
  // for every page, of the boxes shown since.
  void NewRow(Clock::time_point loadStart);
  // The page has closed.
  void Forget(int page);

 private:
  std::vector<Clock::time_point> m_rowEnds;   // when each box of the row ended
  std::map<int, Clock::time_point> m_silent;  // since when each silent page is
};
