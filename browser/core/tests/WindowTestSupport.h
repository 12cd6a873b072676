// Browser windows under test: an event target (a top-level window of the window layer) that
// records the messages the core posts to it, copying each text when the message arrives, as
// a host does; and the fixture that starts the engine and the testbed once per test program.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "BrowserMessages.h"
#include "CEngineBrowser.h"
#include "CKWChromeWnd.h"
#include "platform/win32.h"

namespace core_testing {

struct CHeard {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::wstring text;  // copied on arrival, for the messages that carry one
};

// A window that records what reaches it.
class CEventTarget {
 public:
  explicit CEventTarget(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND parent = nullptr) {
    static const bool s_registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = Procedure;
      wc.lpszClassName = L"BrowserEventTarget";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)s_registered;
    m_hwnd = CreateWindowExW(0, L"BrowserEventTarget", L"event target", style, 0, 0, 800, 600, parent, nullptr, nullptr,
                             nullptr);
    Targets()[m_hwnd] = this;
  }
  ~CEventTarget() {
    Targets().erase(m_hwnd);
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  }
  HWND Handle() const { return m_hwnd; }
  CWnd* Wnd() const { return CWnd::FromHandle(m_hwnd); }

  std::vector<CHeard> Of(UINT message) const {
    std::vector<CHeard> of;
    for (const CHeard& heard : m_heard)
      if (heard.message == message) of.push_back(heard);
    return of;
  }
  size_t Count(UINT message) const { return Of(message).size(); }
  bool WaitFor(UINT message, size_t count = 1) {
    return PumpUntil([&] { return Count(message) >= count; });
  }
  // The browser messages in the order they came.
  std::vector<UINT> BrowserMessages() const {
    std::vector<UINT> messages;
    for (const CHeard& heard : m_heard)
      if (heard.message >= WM_BROWSER_CLICK_EVENT && heard.message <= WM_BROWSER_COOKIE_RESULT)
        messages.push_back(heard.message);
    return messages;
  }
  std::vector<CHeard> m_heard;

 private:
  static bool CarriesText(UINT message) {
    return message == WM_BROWSER_CLICK_EVENT || message == WM_BROWSER_COMMON_CALL || message == WM_BROWSER_LOAD_ERROR ||
           message == WM_BROWSER_LOAD_ERROR_SSL || message == WM_BROWSER_TITLE_CHANGED ||
           message == WM_BROWSER_EXPORT_DONE || message == WM_BROWSER_COOKIE_RESULT;
  }
  static bool Records(UINT message) {
    return (message >= WM_BROWSER_CLICK_EVENT && message <= WM_BROWSER_COOKIE_RESULT) || message == WM_OP_READY_EXIT ||
           message == WM_KILLFOCUS || message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
  }
  static std::map<HWND, CEventTarget*>& Targets() {
    static std::map<HWND, CEventTarget*> s_targets;
    return s_targets;
  }
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = Targets().find(hwnd);
    if (found != Targets().end() && Records(message)) {
      std::wstring text;
      if (CarriesText(message) && lParam) text = reinterpret_cast<const wchar_t*>(lParam);
      found->second->m_heard.push_back({message, wParam, lParam, text});
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HWND m_hwnd;
};

// A browser window in an event target, as a host makes one.
inline CKWChromeWnd* MakeWindow(CEventTarget& target, const RECT& rect = {10, 10, 730, 570}) {
  auto* window = static_cast<CKWChromeWnd*>(CreateCChromeWndInstance());
  if (!window->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, target.Wnd(), 1001, nullptr)) {
    delete window;
    return nullptr;
  }
  return window;
}

// Closes the window as a host does: SafeClose until TRUE, then deletes it.
inline bool CloseWindow(CKWChromeWnd* window) {
  const bool closed = PumpUntil([&] { return window->SafeClose() == TRUE; });
  delete window;
  return closed;
}

// The engine's browser of a window, once created.
inline CEngineBrowserRef BrowserOf(CKWChromeWnd* window) {
  return window->ClientHandler() ? window->ClientHandler()->GetMainBrowser() : nullptr;
}

}  // namespace core_testing
