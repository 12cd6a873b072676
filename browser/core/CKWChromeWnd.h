// The browser window behind CChromeWndInterface: an MFC child window that owns no page
// itself. Its first URL creates the engine's browser as a child of it, with a
// CKWClientHandler that posts every page event to the window's event target (the parent it
// was created in, unless the host sets another). The host closes it with SafeClose: FALSE
// while the close is under way, TRUE once the window is destroyed; then it deletes the object.
//
// The window holds its handler by a counted reference, so the handler outlives every call
// the window makes of it, whenever the engine lets it go.
#pragma once

#include <memory>
#include <string>

#include "CKWClientHandler.h"
#include "CTrustedOrigins.h"
#include "ChromeWndInterface.h"
#include "KWBrowserCoreExport.h"
#include "platform/mfc/wnd.h"

class KWBROWSERCORE_API CKWChromeWnd : public CWnd, public CChromeWndInterface {
  DECLARE_DYNAMIC(CKWChromeWnd)

 public:
  CKWChromeWnd();
  ~CKWChromeWnd() override;

  // CChromeWndInterface, in its slot order.
  void MoveWindow(int x, int y, int width, int height, BOOL repaint) override;
  void MoveWindow(const RECT& rect) override;
  void Invalidate(BOOL erase) override;
  void UpdateWindow() override;
  HWND GetSafeHwnd() const override;
  BOOL DestoryWindow() override;
  void OnSize(UINT type, int width, int height) override;
  BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context) override;
  BOOL HasBrowserCreated() override;
  BOOL SafeClose() override;
  void ReloadPage() override;
  void StopLoadPage() override;
  CEF_LOAD_URL_RESULT LoadURL(const wchar_t* url, CefCustomizedSetting* setting) override;
  const wchar_t* GetCurrentURL() override;
  void GoBack() override;
  void CallWebJavascriptFunction(int browserId, const wchar_t* function, const wchar_t* argument) override;
  void SetRelatedContainerID(DWORD id) override;
  DWORD GetRelatedContainerID() override;
  int GetBrowserID() override;
  void SetParentHandle(HWND parent) override;
  BOOL LoadFailedURL() override;

  // Forgets the client handler.
  void ReleaseResource();
  const std::shared_ptr<CKWClientHandler>& ClientHandler() const { return m_pClientHandler; }

  // The handler made last by any window of the process (its address only; never used).
  static CKWClientHandler* m_pLastWebClient;

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnClose() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CEF_LOAD_URL_RESULT CreateWebClient(const wchar_t* url, CefCustomizedSetting* setting);
  std::shared_ptr<CKWClientHandler> CreateClinetHandlerSafe();
  // 1 when the window may go now, 0 while the browser closes or is still being made.
  int SafeCloseBrowser();
  unsigned Serial() const { return m_pClientHandler ? m_pClientHandler->GetSerial() : 0; }
  // The handler's main browser; none without a handler.
  CEngineBrowserRef MainBrowser() const { return m_pClientHandler ? m_pClientHandler->GetMainBrowser() : nullptr; }

  std::shared_ptr<CKWClientHandler> m_pClientHandler;
  HWND m_hParentHandle = nullptr;
  DWORD m_dwRelatedContainerID = 0;
  std::wstring m_strFailedURL;
  // The origins the host gave this window, trusted by its pages' script bridge.
  std::shared_ptr<CTrustedOrigins> m_trust = std::make_shared<CTrustedOrigins>();
};
