// The sequence of data-request ids: 0x40000001 upward to 0x4FFFFFFF. Past the top it starts
// again at the bottom and skips every id still in use, so two live requesters never share an
// id (and the destruction of one never unregisters another).
#pragma once

#include <QtGlobal>

namespace RequestIdSequence {

constexpr quint32 BEFORE_FIRST = 0x40000000;
constexpr quint32 FIRST = 0x40000001;
constexpr quint32 LAST = 0x4FFFFFFF;

// Advances `last` (the id handed out before) to the next id that `inUse` rejects and returns
// it; 0 when every id of the range is in use.
template <typename InUse>
quint32 next(quint32& last, InUse&& inUse) {
  constexpr quint64 count = quint64(LAST) - FIRST + 1;
  for (quint64 tried = 0; tried < count; ++tried) {
    last = (last >= LAST || last < BEFORE_FIRST) ? FIRST : last + 1;
    if (!inUse(last)) return last;
  }
  return 0;
}

}  // namespace RequestIdSequence
