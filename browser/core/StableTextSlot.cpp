#include "StableTextSlot.h"

#include <algorithm>
#include <list>
#include <mutex>

namespace kwcore {
namespace {

constexpr size_t kFirstSlotCapacity = 4096;

// Kept for the process's life: a host may read a text while the process ends.
std::list<std::wstring>* s_retired = new std::list<std::wstring>;
std::mutex s_retiredLock;

}  // namespace

void StoreInStableSlot(std::wstring& slot, const std::wstring& text) {
  if (text.size() > slot.capacity() || slot.capacity() < kFirstSlotCapacity) {
    const size_t capacity = std::max(text.size(), std::max(kFirstSlotCapacity, 2 * slot.capacity()));
    if (slot.capacity() >= kFirstSlotCapacity) {
      std::lock_guard<std::mutex> lock(s_retiredLock);
      s_retired->push_back(std::move(slot));
    }
    std::wstring larger;
    larger.reserve(capacity);
    slot = std::move(larger);
  }
  slot.assign(text);  // fits: the buffer stays where it is
}

}  // namespace kwcore
