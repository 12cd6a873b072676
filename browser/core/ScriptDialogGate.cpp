/*
 * Keeps the row as the end times of its dialogs, and the silenced pages with the time each was
 * silenced; Ask reads both, and the other calls trim them.
 */
#include "ScriptDialogGate.h"

#include <algorithm>

CScriptDialogGate::Verdict CScriptDialogGate::Ask(int page, Clock::time_point now, Clock::time_point lastInput) {
  if (m_silent.count(page)) return Verdict::kSuppress;
  // The row goes on only if the last dialog ended within kRowGap and the user's last input came
  // before that end.
  const bool inRow = !m_rowEnds.empty() && now - m_rowEnds.back() <= kRowGap && lastInput < m_rowEnds.back();
  if (!inRow) m_rowEnds.clear();
  if (m_rowEnds.size() < static_cast<size_t>(kRowLimit)) return Verdict::kShow;
  m_silent[page] = now;
  return Verdict::kStartSuppressing;
}

void CScriptDialogGate::Ended(Clock::time_point end) { m_rowEnds.push_back(end); }

void CScriptDialogGate::NewDocument(int page, Clock::time_point loadStart) {
  auto silent = m_silent.find(page);
  if (silent != m_silent.end() && silent->second < loadStart) m_silent.erase(silent);
}

void CScriptDialogGate::NewRow(Clock::time_point loadStart) {
  m_rowEnds.erase(
      std::remove_if(m_rowEnds.begin(), m_rowEnds.end(), [&](Clock::time_point end) { return end < loadStart; }),
      m_rowEnds.end());
}

void CScriptDialogGate::Forget(int page) { m_silent.erase(page); }
