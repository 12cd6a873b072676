#include "ScriptDialogGate.h"

CScriptDialogGate::Verdict CScriptDialogGate::Ask(Clock::time_point now, Clock::time_point lastInput) {
  if (m_suppressing) return Verdict::kSuppress;
  const bool inRow = m_row > 0 && now - m_lastEnd <= kRowGap && lastInput < m_lastEnd;
  if (!inRow) m_row = 0;
  if (m_row < kRowLimit) return Verdict::kShow;
  m_suppressing = true;
  return Verdict::kStartSuppressing;
}

void CScriptDialogGate::Ended(Clock::time_point end) {
  ++m_row;
  m_lastEnd = end;
}
