#include "LiveBrowserRegistry.h"

#include <algorithm>

#include "ChromeWndInterface.h"

LiveBrowserRegistry& LiveBrowserRegistry::Instance() {
  // Never destroyed: a window deleted during the process's exit still takes itself off.
  static auto* s_registry = new LiveBrowserRegistry;
  return *s_registry;
}

int LiveBrowserRegistry::LiveCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nLiveCount;
}

bool LiveBrowserRegistry::Holds(CChromeWndInterface* window) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

bool LiveBrowserRegistry::CloseAllWindows() {
  std::vector<CChromeWndInterface*> windows;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    windows = m_windows;
  }
  // Windows are made and deleted on the thread that owns them, which is the one running
  // this walk; so a window still listed here cannot go before its SafeClose is called.
  for (CChromeWndInterface* window : windows)
    if (window && Holds(window)) window->SafeClose();
  return LiveCount() == 0;
}
