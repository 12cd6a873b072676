// The element container: where the business modules place their windows, and which sends
// on the messages other windows registered for.
#include <algorithm>

#include "FrameKit.h"
#include "outside/recorder/CallRecord.h"

IMPLEMENT_DYNAMIC(CElementContainerWnd, CWnd)

BOOL CElementContainerWnd::Create(CWnd* parent, UINT id) {
  if (!parent || !parent->m_hWnd) return FALSE;
  CRect client;
  parent->GetClientRect(&client);
  return CreateEx(0, nullptr, L"ElementContainer", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.Width(),
                  client.Height(), parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)));
}

BOOL CElementContainerWnd::RegisterWndMessage(UINT message, HWND window) {
  if (!window || !::IsWindow(window)) return FALSE;
  std::vector<HWND>& windows = m_forwards[message];
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
  outside::CCallRecord("FrameKit", "CElementContainerWnd::RegisterWndMessage")
      .Arg("message", message)
      .Arg("window", static_cast<int64_t>(reinterpret_cast<intptr_t>(window)))
      .Write();
  return TRUE;
}

BOOL CElementContainerWnd::UnregisterWndMessage(UINT message, HWND window) {
  auto found = m_forwards.find(message);
  if (found == m_forwards.end()) return FALSE;
  auto at = std::find(found->second.begin(), found->second.end(), window);
  if (at == found->second.end()) return FALSE;
  found->second.erase(at);
  return TRUE;
}

LRESULT CElementContainerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = m_forwards.find(message);
  if (found != m_forwards.end()) {
    // A window that has ended is forgotten before a new window could take its handle.
    std::vector<HWND>& windows = found->second;
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](HWND w) { return !::IsWindow(w); }), windows.end());
    std::vector<HWND> targets = windows;  // a target may register or unregister meanwhile
    for (HWND target : targets) ::SendMessageW(target, message, wParam, lParam);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CElementContainerWnd::PostNcDestroy() { delete this; }
