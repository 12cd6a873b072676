/*
 * Keeps each message kind's texts in a ring of its own, made at the kind's first text; each text
 * goes into the slot after the previous one, so a posted pointer stays valid until the ring has
 * wrapped.
 */
#include "HostMessageTexts.h"

#include <map>
#include <vector>

#include "BrowserMessages.h"
#include "StableTextSlot.h"

namespace kwcore {
namespace {

struct CTextRing {
  explicit CTextRing(size_t slots) : texts(slots) {}
  std::vector<std::wstring> texts;
  size_t next = 0;
};

CTextRing& RingOf(UINT message) {
  // Kept for the process's life: a host may read a text while the process ends.
  static auto* s_rings = new std::map<UINT, CTextRing>;
  auto found = s_rings->find(message);
  if (found == s_rings->end())
    found = s_rings->emplace(message, CTextRing(message == WM_BROWSER_COMMON_CALL ? kCommonCallSlots : kHostTextSlots))
                .first;
  return found->second;
}

}  // namespace

LPARAM HostText(UINT message, const std::wstring& text) {
  if (text.empty()) return 0;
  CTextRing& ring = RingOf(message);
  std::wstring& slot = ring.texts[ring.next];
  // With 16 slots, the 17th text of a kind overwrites the first.
  ring.next = (ring.next + 1) % ring.texts.size();
  StoreInStableSlot(slot, text);
  return reinterpret_cast<LPARAM>(slot.c_str());
}

}  // namespace kwcore
