// The search for top-level windows by class and title across the user's processes, and a
// window's thread and process.
#include <unistd.h>

#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/ui/window_access.h"
#include "platform/win32/ui/window_directory.h"

using win32::ui::CWindowPtr;
using win32::ui::kDesktop;
using win32::ui::Lower;
using win32::ui::Registry;

namespace {

// A null name or an atom matches every class. Any other name must equal the window's class apart
// from case.
bool ClassMatches(LPCWSTR wanted, const std::wstring& actual) {
  if (!wanted || reinterpret_cast<uintptr_t>(wanted) < 0x10000) return true;  // any class, or an atom
  // Both sides go through Lower, so "Button" matches "BUTTON".
  return Lower(wanted) == Lower(actual);
}

}  // namespace

HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName) {
  // The desktop handle and nullptr both mean a search among top-level windows.
  if (parent == kDesktop) parent = nullptr;
  struct Candidate {
    HWND hwnd;
    std::wstring className, title;
  };
  std::vector<Candidate> candidates;
  // Windows being destroyed are skipped. Each entry's fields are copied under the registry mutex,
  // so the matching below works on copies.
  for (const CWindowPtr& entry : Registry().ChildrenOf(parent)) {
    if (entry->destroying) continue;
    std::lock_guard<std::mutex> lock(Registry().Mutex());
    candidates.push_back({entry->hwnd, entry->className, entry->title});
  }
  // Only a top-level search also takes other processes' windows from the directory, and only those
  // without a parent.
  if (!parent) {
    for (auto& record : win32::ui::CWindowDirectory::Instance().OtherProcessesWindows())
      if (!record.parent) candidates.push_back({record.hwnd, record.className, record.title});
  }
  // Sorting by handle value puts both sources in one order, so `after` continues an enumeration:
  // the result is the first match with a handle greater than `after`.
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.hwnd < b.hwnd; });
  for (const Candidate& c : candidates) {
    if (after && c.hwnd <= after) continue;
    if (!ClassMatches(className, c.className)) continue;
    // The title must match exactly, case included. A null windowName accepts any title.
    if (windowName && c.title != windowName) continue;
    return c.hwnd;
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (CWindowPtr entry = Registry().Find(hwnd)) {
    // A window in this process's registry reports getpid() as its process.
    if (processId) *processId = static_cast<DWORD>(getpid());
    return static_cast<DWORD>(entry->tid);
  }
  win32::ui::CWindowRecord record;
  if (hwnd && win32::ui::CWindowDirectory::Instance().FindOther(hwnd, record)) {
    if (processId) *processId = static_cast<DWORD>(record.pid);
    return static_cast<DWORD>(record.tid);
  }
  // A handle unknown here and in the directory, or null, returns 0 with
  // ERROR_INVALID_WINDOW_HANDLE.
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}
