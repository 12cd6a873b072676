#include "CookieResultRing.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>

#include "BrowserMessages.h"
#include "platform/win32.h"

namespace kwcore {

namespace {

// A host may read a posted text until its slot is reused, so a slot keeps its buffer: a
// longer text gets a larger one, and the old buffer is kept (holding its old text) for the
// process's life rather than freed under a host that has not read it yet.
constexpr size_t kFirstSlotCapacity = 4096;
std::wstring s_results[kCookieResultSlots];
std::list<std::wstring>* s_retired = new std::list<std::wstring>;
std::mutex s_resultsLock;
std::atomic<uint32_t> s_resultCount{0};

void StoreInSlot(std::wstring& slot, const std::wstring& text) {
  if (text.size() > slot.capacity() || slot.capacity() < kFirstSlotCapacity) {
    if (slot.capacity() >= kFirstSlotCapacity) s_retired->push_back(std::move(slot));
    std::wstring larger;
    larger.reserve(std::max(text.size(), std::max(kFirstSlotCapacity, 2 * slot.capacity())));
    slot = std::move(larger);
  }
  slot.assign(text);  // fits: the buffer stays where it is
}

}  // namespace

bool PostCookieResult(HWND target, const std::string& utf8Json) {
  std::lock_guard<std::mutex> lock(s_resultsLock);
  if (!IsWindow(target)) return false;  // the window is gone: the answer is dropped
  // The first answer of a process goes into slot 1, the seventeenth replaces it.
  const uint32_t slot = (s_resultCount.fetch_add(1) + 1) & (kCookieResultSlots - 1);
  StoreInSlot(s_results[slot], win32::Utf8ToWide(utf8Json));
  return PostMessageW(target, WM_BROWSER_COOKIE_RESULT, 0, reinterpret_cast<LPARAM>(s_results[slot].c_str())) != FALSE;
}

}  // namespace kwcore
