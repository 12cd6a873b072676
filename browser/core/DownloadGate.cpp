/*
 * Remembers when a download was last allowed and whether refusing has begun. Ask compares this
 * against the user's last input, and Open clears both.
 */
#include "DownloadGate.h"

CDownloadGate::Verdict CDownloadGate::Ask(Clock::time_point now, Clock::time_point lastInput) {
  if (m_lastAllowed && lastInput < *m_lastAllowed) {
    if (m_refusing) return Verdict::kRefuse;
    m_refusing = true;
    return Verdict::kStartRefusing;
  }
  m_lastAllowed = now;
  m_refusing = false;
  return Verdict::kAllow;
}

void CDownloadGate::Open() {
  m_lastAllowed.reset();
  m_refusing = false;
}
