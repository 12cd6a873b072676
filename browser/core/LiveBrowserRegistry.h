// The browser windows of the process and the number of them whose main browser is alive or
// still being created. A window enters the list when the engine accepts its browser creation
// (and the count rises), the count falls when its main browser has closed, and the window
// leaves the list in its destructor: a closed window stays listed until it is deleted.
// Every read or change of the count or the list happens with `m_mutex` locked.
//
//   LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
//   std::lock_guard<std::mutex> lock(registry.m_mutex);
//   registry.m_windows.push_back(window);
//   ++registry.m_nLiveCount;
#pragma once

#include <mutex>
#include <vector>

#include "KWBrowserCoreExport.h"

class CChromeWndInterface;

class KWBROWSERCORE_API LiveBrowserRegistry {
 public:
  // The process's registry, made at first use (thread-safe); it lives until the process ends.
  static LiveBrowserRegistry& Instance();

  std::mutex m_mutex;
  int m_nLiveCount = 0;
  std::vector<CChromeWndInterface*> m_windows;

  // The live count, read under the mutex.
  int LiveCount();
  // Asks every listed window to close, never holding the mutex while a window runs its
  // close (which may destroy the window and so change the list): the walk goes over a copy
  // and skips a window that has left the list meanwhile. True when the live count is then 0.
  bool CloseAllWindows();

 private:
  LiveBrowserRegistry() = default;
  bool Holds(CChromeWndInterface* window);
};
