// The loader's exported members never let an exception reach the host: each runs its work
// through Guarded, which logs what was thrown and returns the member's fallback.
#pragma once

#include <exception>

#include "browser/loader/LoaderLog.h"

namespace kwloader {

template <class Result, class Call>
Result Guarded(const wchar_t* member, Result fallback, Call call) {
  try {
    return call();
  } catch (const std::exception& e) {
    Log(LogChannel::kLoader, L"[%s] Failed: %S", member, e.what());
  } catch (...) {
    Log(LogChannel::kLoader, L"[%s] Failed.", member);
  }
  return fallback;
}

// The same for work without a result.
template <class Call>
void GuardedVoid(const wchar_t* member, Call call) {
  Guarded(member, 0, [&] {
    call();
    return 0;
  });
}

}  // namespace kwloader
