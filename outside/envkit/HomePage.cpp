// The home page: one MDI child of the main frame holding a browser window, as any host holds
// one (the browser loader's CChromeWndManager, which makes it through the chosen core's
// CreateCChromeWndInstance). The child is the browser's event target: the page's title messages
// title it. It lives until it is closed or the frame ends; a close lets the browser go first.
#include <cstdint>

#include "BrowserMessages.h"
#include "CChromeWndManager.h"
#include "outside/envkit/EnvActions.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "platform/mfc.h"

namespace envkit {
namespace {

constexpr UINT kBrowserId = 1;
constexpr UINT_PTR kCloseTimer = 1;

class CHomePageWnd : public CMDIChildWnd {
 public:
  explicit CHomePageWnd(std::wstring address) : m_address(std::move(address)) {}

  static HWND s_open;  // the UI thread's home page

  int OnCreate(LPCREATESTRUCTW cs) override {
    if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
    s_open = m_hWndBeforeEnd = m_hWnd;
    outside::CCallRecord record("EnvKit", "HomePage::Open");
    record.Arg("address", m_address).Arg("window", static_cast<int64_t>(reinterpret_cast<intptr_t>(m_hWnd)));
    m_browser = new CChromeWndManager;  // the browser loader's core, chosen at the process's first use
    CChromeWndInterface* window = m_browser->GetChromeWndInterface();
    CRect client;
    GetClientRect(&client);
    if (!window || !window->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, client, this, kBrowserId, nullptr)) {
      LogLine(L"the home page has no browser window: " + m_address);
      record.Arg("browser", false).Write();
      return 0;
    }
    record.Arg("browser", true).Arg("load", static_cast<int>(m_browser->LoadURL(m_address.c_str(), nullptr))).Write();
    return 0;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_BROWSER_TITLE_CHANGED: {
        // The text is the core's until its next message of the kind: copied at once.
        const std::wstring title = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        SetWindowText(title.c_str());
        outside::CCallRecord("EnvKit", "HomePage::Title").Arg("title", title).Write();
        return 0;
      }
      case WM_BROWSER_LOAD_END:
        outside::CCallRecord("EnvKit", "HomePage::Loaded").Arg("status", static_cast<int64_t>(lParam)).Write();
        return 0;
      case WM_BROWSER_LOAD_ERROR: {
        const std::wstring address = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        LogLine(L"the home page did not load: " + address);
        outside::CCallRecord("EnvKit", "HomePage::LoadError").Arg("address", address).Write();
        return 0;
      }
      case WM_CLOSE: Close(); return 0;
      case WM_TIMER:
        if (wParam == kCloseTimer) {
          Close();
          return 0;
        }
        break;
      case WM_SIZE: {
        const LRESULT result = CMDIChildWnd::WindowProc(message, wParam, lParam);
        if (CChromeWndInterface* window = m_browser ? m_browser->GetChromeWndInterface() : nullptr)
          if (window->GetSafeHwnd()) window->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return result;
      }
      default: break;
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
  }

  void PostNcDestroy() override {
    if (s_open == m_hWndBeforeEnd) s_open = nullptr;
    // The browser window went with this one (its core closes the browser then).
    delete m_browser;
    m_browser = nullptr;
    CMDIChildWnd::PostNcDestroy();
  }

 private:
  // The window goes once the browser has let the page go: SafeClose is asked until it agrees.
  void Close() {
    if (m_browser && m_browser->GetChromeWndInterface() && m_browser->GetChromeWndInterface()->GetSafeHwnd() &&
        !m_browser->SafeClose()) {
      SetTimer(kCloseTimer, 50);
      return;
    }
    KillTimer(kCloseTimer);
    DestroyWindow();
  }

  std::wstring m_address;
  CChromeWndManager* m_browser = nullptr;
  HWND m_hWndBeforeEnd = nullptr;
};

HWND CHomePageWnd::s_open = nullptr;

}  // namespace

void OpenHomePage(HWND frame, const std::wstring& address) {
  if (address.empty()) return;
  auto* mdiFrame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(frame));
  if (!mdiFrame) {
    LogLine(L"the home page needs an MDI main frame");
    return;
  }
  if (CHomePageWnd::s_open && ::IsWindow(CHomePageWnd::s_open)) {
    mdiFrame->MDIActivate(CWnd::FromHandle(CHomePageWnd::s_open));
    return;
  }
  auto* page = new CHomePageWnd(address);  // it deletes itself with its window
  if (!page->Create(nullptr, L"首页", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, CFrameWnd::rectDefault,
                    mdiFrame)) {
    LogLine(L"cannot make the home page's window");
    return;
  }
  page->ActivateFrame(SW_SHOWMAXIMIZED);
}

}  // namespace envkit
