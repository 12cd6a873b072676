/*
 * Implements the browser window by passing the CChromeWndInterface calls on to MFC's CWnd or to
 * the client handler, and creates the engine's browser on the first LoadURL. When the engine
 * accepts that create, CreateWebClient adds the window to the process-wide LiveBrowserRegistry and
 * raises its live count. The destructor takes the window out of the registry again; the handler's
 * OnBeforeClose lowers the count. Key and focus messages that reach this window are passed on to
 * the parent, except the page keys. Closing runs through SafeClose, which asks the handler to
 * close the popups and the main browser and returns FALSE until there is nothing left to wait for.
 */
#include "CKWChromeWnd.h"

#include <algorithm>

#include "CEngineBrowser.h"
#include "LiveBrowserRegistry.h"
#include "LogToChannel.h"
#include "ScriptText.h"

IMPLEMENT_DYNAMIC(CKWChromeWnd, CWnd)

CKWClientHandler* CKWChromeWnd::m_pLastWebClient = nullptr;

namespace {

bool IsPageKey(WPARAM key) { return key >= 0x21 && key <= 0x28; }  // page up/down, end, home, arrows

}  // namespace

CKWChromeWnd::CKWChromeWnd() = default;

CKWChromeWnd::~CKWChromeWnd() {
  {
    LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    // std::remove compares element values, so `this` is first converted to the interface pointer
    // type that CreateWebClient stored.
    CChromeWndInterface* self = this;
    // Erase-remove drops every entry of this window. For a window that never registered, such as
    // one whose create failed, nothing changes.
    registry.m_windows.erase(std::remove(registry.m_windows.begin(), registry.m_windows.end(), self),
                             registry.m_windows.end());
  }
  // Drops this window's reference. The handler itself is destroyed only when no other shared owner
  // remains.
  m_pClientHandler.reset();
  m_strFailedURL.clear();
}

void CKWChromeWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  CWnd::MoveWindow(x, y, width, height, repaint);
}

void CKWChromeWnd::MoveWindow(const RECT& rect) {
  CWnd::MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CKWChromeWnd::Invalidate(BOOL erase) { CWnd::InvalidateRect(nullptr, erase); }

void CKWChromeWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

HWND CKWChromeWnd::GetSafeHwnd() const { return m_hWnd; }

BOOL CKWChromeWnd::DestoryWindow() { return CWnd::DestroyWindow(); }

void CKWChromeWnd::OnSize(UINT, int, int) {
  // The default size handling does nothing more for a child window.
  if (!HasBrowserCreated()) return;
  // Example: a client rect of 0,0,800,600 moves the engine's window to 0,0 with size 800x600, and
  // FALSE skips the repaint.
  RECT client{};
  GetClientRect(&client);
  ::MoveWindow(MainBrowser()->GetWindowHandle(), 0, 0, client.right - client.left, client.bottom - client.top, FALSE);
}

BOOL CKWChromeWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, CCreateContext* context) {
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

BOOL CKWChromeWnd::HasBrowserCreated() {
  // TRUE only when there is a handler, it has stored a main browser (in its OnAfterCreated), and
  // that browser has a window.
  const CEngineBrowserRef browser = MainBrowser();
  return browser && browser->GetWindowHandle() ? TRUE : FALSE;
}

int CKWChromeWnd::SafeCloseBrowser() {
  // Returns 1 when the window may be destroyed now: no handler was ever made, or the main browser
  // is already closing (a failed create also marks it closing).
  if (!m_pClientHandler || m_pClientHandler->IsMainClosing()) return 1;
  const CEngineBrowserRef browser = MainBrowser();
  // Still being made: the caller must try again after OnAfterCreated.
  if (!browser || !browser->GetWindowHandle()) {
    LogToChannel(kEngineChannel, L"#%u [FATAL] Browser hasn't created, waiting.....", Serial());
    return 0;
  }
  // A page that is still loading is stopped before the close is asked for.
  if (browser->IsLoading()) {
    LogToChannel(kEngineChannel, L"#%u Browser is loading page, wait for stopping.", Serial());
    browser->StopLoad();
  }
  LogToChannel(kEngineChannel, L"#%u CefBrowserHost::CloseBrowser | Close all browsers unforced.", Serial());
  // Popups are asked first, then the main browser, and neither close is forced. The engine's
  // DoClose then marks the main browser closing, so a later call returns 1.
  m_pClientHandler->CloseAllPopups(false);
  m_pClientHandler->CloseMainBrowser(false);
  return 0;
}

// Example: the first WM_CLOSE with a live browser gets 0 and FALSE, and the window stays. A later
// call, made once the main browser is closing, destroys the window and returns TRUE.
BOOL CKWChromeWnd::SafeClose() {
  if (SafeCloseBrowser() == 0) return FALSE;
  // The window may already be gone when the host calls this directly.
  if (m_hWnd) CWnd::DestroyWindow();
  LogToChannel(kEngineChannel, L"#%u CKWChromeWnd::OnClose | Completed.", Serial());
  return TRUE;
}

void CKWChromeWnd::ReloadPage() {
  if (const CEngineBrowserRef browser = MainBrowser()) browser->Reload();
}

void CKWChromeWnd::StopLoadPage() {
  if (const CEngineBrowserRef browser = MainBrowser(); browser && browser->IsLoading()) browser->StopLoad();
}

void CKWChromeWnd::GoBack() {
  if (const CEngineBrowserRef browser = MainBrowser()) browser->GoBack();
}

CEF_LOAD_URL_RESULT CKWChromeWnd::LoadURL(const wchar_t* url, CefCustomizedSetting* setting) {
  // With no handler yet, the first URL creates the browser and the result is
  // CEF_LOAD_URL_CREATING. Later URLs go to the handler.
  if (!url) return CEF_LOAD_URL_NULL_URL;
  if (!m_pClientHandler) return CreateWebClient(url, setting);
  const CEF_LOAD_URL_RESULT result = m_pClientHandler->LoadPageURL(url);
  if (result == CEF_LOAD_URL_NOT_READY) {
    LogToChannel(kEngineChannel, L"#%u [FATAL] Load URL failed when core is creating.", Serial());
    // Only the latest URL refused this way is kept, for LoadFailedURL to retry.
    m_strFailedURL = url;
  }
  return result;
}

const wchar_t* CKWChromeWnd::GetCurrentURL() {
  if (!m_pClientHandler || m_pClientHandler->GetCurrentURL().empty()) return nullptr;
  return m_pClientHandler->GetCurrentURL().c_str();
}

void CKWChromeWnd::CallWebJavascriptFunction(int browserId, const wchar_t* function, const wchar_t* argument) {
  // An empty or null function name or argument does nothing.
  if (!m_pClientHandler || !function || !*function || !argument || !*argument) return;
  const CEngineBrowserRef browser = MainBrowser();
  if (!browser) return;
  // The argument reaches the page as a string of the same value; a name that is not a
  // function name runs nothing.
  const std::wstring script = kwcore::ScriptCall(function, argument);
  if (script.empty()) {
    LogToChannel(kEngineChannel, L"#%u CallWebJavascriptFunction | [%s] is no function name, nothing runs.", Serial(),
                 function);
    return;
  }
  // Runs only in the main browser. Any other id, such as a popup's, is ignored once the script has
  // been built.
  if (browserId == m_pClientHandler->GetMainBrowserId()) browser->ExecuteJavaScript(script);
}

void CKWChromeWnd::SetRelatedContainerID(DWORD id) { m_dwRelatedContainerID = id; }

DWORD CKWChromeWnd::GetRelatedContainerID() { return m_dwRelatedContainerID; }

int CKWChromeWnd::GetBrowserID() { return m_pClientHandler ? m_pClientHandler->GetMainBrowserId() : 0; }

void CKWChromeWnd::SetParentHandle(HWND parent) { m_hParentHandle = parent; }

// The stored URL is cleared whatever LoadPageURL returns, so this call retries each stored URL at
// most once.
BOOL CKWChromeWnd::LoadFailedURL() {
  if (!m_pClientHandler || m_strFailedURL.empty()) return FALSE;
  LogToChannel(kEngineChannel, L"#%u [FATAL] Retry load URL which failed before.", Serial());
  m_pClientHandler->LoadPageURL(m_strFailedURL.c_str());
  m_strFailedURL.clear();
  return TRUE;
}

void CKWChromeWnd::ReleaseResource() { m_pClientHandler.reset(); }

int CKWChromeWnd::OnCreate(LPCREATESTRUCTW cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The parent from creation becomes the target of the relayed key and focus messages and of the
  // handler's events.
  SetParentHandle(cs->hwndParent);
  return 0;
}

void CKWChromeWnd::OnClose() { SafeClose(); }

BOOL CKWChromeWnd::OnEraseBkgnd(CDC*) { return TRUE; }  // the browser covers the window

LRESULT CKWChromeWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOVE:
      if (m_pClientHandler) m_pClientHandler->NotifyMoveOrResize();
      // Handled messages return 1 without CWnd's default processing.
      return 1;
    case WM_SIZE:
      if (m_pClientHandler) m_pClientHandler->NotifyMoveOrResize();
      // The engine is told of the change before its window is resized to the new client area.
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Page keys scroll the page and stop there.
      if (!IsPageKey(wParam) && m_hParentHandle) ::PostMessageW(m_hParentHandle, message, wParam, lParam);
      return 1;
    case WM_CHAR:
    case WM_KILLFOCUS:
      if (m_hParentHandle) ::PostMessageW(m_hParentHandle, message, wParam, lParam);
      return 1;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

std::shared_ptr<CKWClientHandler> CKWChromeWnd::CreateClinetHandlerSafe() {
  // Handlers are told apart by their serial numbers, so no address is kept out of use.
  auto handler = std::make_shared<CKWClientHandler>(m_hParentHandle, m_hWnd);
  m_pClientHandler = handler;
  // Overwritten by every handler any window makes.
  m_pLastWebClient = handler.get();
  return handler;
}

CEF_LOAD_URL_RESULT CKWChromeWnd::CreateWebClient(const wchar_t* url, CefCustomizedSetting* setting) {
  RECT client{};
  GetClientRect(&client);
  // Creation goes on without a parent, but the handler then posts nothing, because its Post needs
  // the event target.
  if (!m_hParentHandle) LogToChannel(kEngineChannel, L"[FATAL] Parent window isn't valid.");
  std::shared_ptr<CKWClientHandler> handler = CreateClinetHandlerSafe();
  handler->SetCreateParams(client, url, setting);
  LogToChannel(kCoreChannel, L"#%u Create URL : %s", handler->GetSerial(), kwcore::UrlForLog(url).c_str());
  handler->GetOwnRequestContext();
  // Creation is only started here: the handler's OnAfterCreated later stores the main browser and
  // posts WM_BROWSER_CREATED.
  const bool created = CEngineBrowser::CreateBrowser(m_hWnd, client, handler, url, m_trust);
  if (!created) {
    // Marks the main browser closing, so SafeCloseBrowser returns 1 and a late OnAfterCreated is
    // ignored.
    handler->OnCreateBrowserFailed();
  } else {
    LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    // Registered only on success. The handler's OnBeforeClose lowers the live count when the main
    // browser goes.
    registry.m_windows.push_back(this);
    ++registry.m_nLiveCount;
  }
  LogToChannel(kEngineChannel, L"#%u CefBrowserHost::CreateBrowser [%s]", handler->GetSerial(),
               created ? L"true" : L"false");
  return created ? CEF_LOAD_URL_CREATING : CEF_LOAD_URL_CREATE_FAILED;
}
