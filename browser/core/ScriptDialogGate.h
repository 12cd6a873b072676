// Whether a page may show its next script dialog (alert, confirm, prompt). After kRowLimit
// dialogs in a row - each one asked for within kRowGap of the end of the one before, without
// the user's input to the page between them - the page's further dialogs are suppressed until
// it loads another document, as browsers offer after a few boxes in a row. A page that shows
// a box on every click of the user's is never stopped.
//   boxes at 0 s, 0.5 s, 1 s (each answered at once), the fourth at 1.5 s: suppressed
//   the same with a click on the page before the fourth: shown (a new row begins)
#pragma once

#include <chrono>

#include "KWBrowserCoreExport.h"

class KWBROWSERCORE_API CScriptDialogGate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRowLimit = 3;
  static constexpr std::chrono::milliseconds kRowGap{2000};

  enum class Verdict {
    kShow,
    kSuppress,
    kStartSuppressing,  // the first one suppressed: worth a line in the log
  };

  // A dialog asked for at `now`; `lastInput`: the user's last input to the page.
  Verdict Ask(Clock::time_point now, Clock::time_point lastInput);
  // The dialog shown has ended at `end`.
  void Ended(Clock::time_point end);

 private:
  int m_row = 0;
  Clock::time_point m_lastEnd{};
  bool m_suppressing = false;
};
