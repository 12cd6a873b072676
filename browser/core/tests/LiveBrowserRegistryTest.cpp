// The live-browser registry as TryCloseCef walks it: every listed window is asked to close,
// a window that leaves the list during the walk is not touched again, and the answer is
// whether any main browser is still alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ChromeWndInterface.h"
#include "KWBrowserCoreExports.h"
#include "LiveBrowserRegistry.h"

namespace {

// A browser window as the registry sees it: listed while it lives; its close may run code
// of the test (as a real close may destroy windows whose owners then delete them).
class CListedWindow : public CChromeWndInterface {
 public:
  explicit CListedWindow(std::vector<CListedWindow*>& closed) : m_closed(closed) {
    LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_windows.push_back(this);
  }
  ~CListedWindow() override {
    LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_windows.erase(std::remove(registry.m_windows.begin(), registry.m_windows.end(), this),
                             registry.m_windows.end());
  }
  BOOL SafeClose() override {
    m_closed.push_back(this);
    if (m_onClose) m_onClose();
    return FALSE;
  }
  std::function<void()> m_onClose;

  void MoveWindow(int, int, int, int, BOOL) override {}
  void MoveWindow(const RECT&) override {}
  void Invalidate(BOOL) override {}
  void UpdateWindow() override {}
  HWND GetSafeHwnd() const override { return nullptr; }
  BOOL DestoryWindow() override { return FALSE; }
  void OnSize(UINT, int, int) override {}
  BOOL Create(const wchar_t*, const wchar_t*, DWORD, const RECT&, CWnd*, UINT, CCreateContext*) override {
    return FALSE;
  }
  BOOL HasBrowserCreated() override { return FALSE; }
  void ReloadPage() override {}
  void StopLoadPage() override {}
  CEF_LOAD_URL_RESULT LoadURL(const wchar_t*, CefCustomizedSetting*) override { return CEF_LOAD_URL_NULL_URL; }
  const wchar_t* GetCurrentURL() override { return nullptr; }
  void GoBack() override {}
  void CallWebJavascriptFunction(int, const wchar_t*, const wchar_t*) override {}
  void SetRelatedContainerID(DWORD) override {}
  DWORD GetRelatedContainerID() override { return 0; }
  int GetBrowserID() override { return 0; }
  void SetParentHandle(HWND) override {}
  BOOL LoadFailedURL() override { return FALSE; }

 private:
  std::vector<CListedWindow*>& m_closed;
};

void SetLiveCount(int count) {
  LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
  std::lock_guard<std::mutex> lock(registry.m_mutex);
  registry.m_nLiveCount = count;
}

TEST(LiveBrowsers, TryCloseAsksEveryListedWindowOnceAndSkipsThoseThatLeftDuringTheWalk) {
  EXPECT_EQ(GetLiveBrowserCount(), 0);
  EXPECT_TRUE(TryCloseCef());  // no window: true at once

  std::vector<CListedWindow*> closed;
  auto* first = new CListedWindow(closed);
  auto* second = new CListedWindow(closed);
  auto* third = new CListedWindow(closed);
  {
    LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_windows.insert(registry.m_windows.begin() + 1, nullptr);  // a null entry is skipped
  }
  // Closing the first window makes its owner delete the second (which leaves the list);
  // the third, still creating its browser, keeps the count up.
  first->m_onClose = [&] {
    delete second;
    second = nullptr;
  };
  SetLiveCount(2);
  EXPECT_EQ(GetLiveBrowserCount(), 2);
  EXPECT_FALSE(TryCloseCef());
  EXPECT_EQ(closed, (std::vector<CListedWindow*>{first, third}));

  // The main browsers close: the count falls to 0 and the next try answers true.
  SetLiveCount(0);
  first->m_onClose = nullptr;
  closed.clear();
  EXPECT_TRUE(TryCloseCef());
  EXPECT_EQ(closed, (std::vector<CListedWindow*>{first, third}));  // closed windows stay listed until deleted
  delete first;
  delete third;
  {
    LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_windows.clear();
  }
}

}  // namespace
