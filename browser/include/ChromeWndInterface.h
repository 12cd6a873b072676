// A browser window as hosts hold it: an abstract window object made by a browser core's
// factory "CreateCChromeWndInstance", directly or through CChromeWndManager. The order of the
// virtual operations is the contract between the browser libraries and their hosts (the
// virtual destructor takes the first places of the table): never reorder, insert or remove.
//
//   CChromeWndInterface* window = manager.GetChromeWndInterface();
//   window->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, parent, 0, nullptr);
//   window->LoadURL(L"https://example.com/", nullptr);
//   ...                          // later, on the host's close request:
//   if (window->SafeClose()) ... // the window is gone; its owner deletes the object
#pragma once

#include "KWBrowserLoaderExport.h"
#include "platform/win32/types.h"

class CWnd;
class CCreateContext;

// The result of CChromeWndInterface::LoadURL.
enum CEF_LOAD_URL_RESULT {
  CEF_LOAD_URL_NULL_URL = 0,       // no URL given
  CEF_LOAD_URL_CREATING = 1,       // the browser is being created with this URL
  CEF_LOAD_URL_CREATE_FAILED = 2,  // the engine refused to create the browser
  CEF_LOAD_URL_LOADED = 3,         // the URL was handed to the main frame
  CEF_LOAD_URL_NOT_READY = 4,      // the browser has no main frame yet; the URL is kept for LoadFailedURL
};

// A setting of the LoadURL call that creates the browser; the core reads only this byte.
struct CefCustomizedSetting {
  // 0: the page refuses the keyboard focus a navigation asks for.
  bool bAllowNavigationFocus;
};

class KWBROWSERLOADER_API CChromeWndInterface {
 public:
  CChromeWndInterface() {}
  CChromeWndInterface(const CChromeWndInterface&) {}
  CChromeWndInterface& operator=(const CChromeWndInterface&) { return *this; }
  virtual ~CChromeWndInterface() {}

  virtual void MoveWindow(int x, int y, int width, int height, BOOL repaint) = 0;
  // Always repaints.
  virtual void MoveWindow(const RECT& rect) = 0;
  virtual void Invalidate(BOOL erase) = 0;
  virtual void UpdateWindow() = 0;
  virtual HWND GetSafeHwnd() const = 0;
  virtual BOOL DestoryWindow() = 0;
  virtual void OnSize(UINT type, int width, int height) = 0;
  virtual BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, CCreateContext* context) = 0;
  virtual BOOL HasBrowserCreated() = 0;
  // TRUE once the window is destroyed; FALSE while the close is under way.
  virtual BOOL SafeClose() = 0;
  virtual void ReloadPage() = 0;
  virtual void StopLoadPage() = 0;
  // `setting` may be null.
  virtual CEF_LOAD_URL_RESULT LoadURL(const wchar_t* url, CefCustomizedSetting* setting) = 0;
  // Null while there is no URL yet.
  virtual const wchar_t* GetCurrentURL() = 0;
  virtual void GoBack() = 0;
  virtual void CallWebJavascriptFunction(int browserId, const wchar_t* function, const wchar_t* argument) = 0;
  virtual void SetRelatedContainerID(DWORD id) = 0;
  virtual DWORD GetRelatedContainerID() = 0;
  virtual int GetBrowserID() = 0;
  // The window that gets the page's events.
  virtual void SetParentHandle(HWND parent) = 0;
  // Loads the URL kept after CEF_LOAD_URL_NOT_READY; FALSE when none is kept.
  virtual BOOL LoadFailedURL() = 0;
};
