#include "CookieResultRing.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "BrowserMessages.h"
#include "StableTextSlot.h"
#include "platform/win32.h"

namespace kwcore {

namespace {

std::wstring s_results[kCookieResultSlots];
std::mutex s_resultsLock;
std::atomic<uint32_t> s_resultCount{0};

}  // namespace

bool PostCookieResult(HWND target, const std::string& utf8Json) {
  std::lock_guard<std::mutex> lock(s_resultsLock);
  if (!IsWindow(target)) return false;  // the window is gone: the answer is dropped
  // The first answer of a process goes into slot 1, the seventeenth replaces it.
  const uint32_t slot = (s_resultCount.fetch_add(1) + 1) & (kCookieResultSlots - 1);
  StoreInStableSlot(s_results[slot], win32::Utf8ToWide(utf8Json));
  return PostMessageW(target, WM_BROWSER_COOKIE_RESULT, 0, reinterpret_cast<LPARAM>(s_results[slot].c_str())) != FALSE;
}

}  // namespace kwcore
