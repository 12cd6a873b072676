// One browser window for a host that does not know which browser core the process loaded.
// The manager binds itself to the loader's core at construction, owns the window object the
// core's factory made, and forwards the page operations to it; the window operations
// (Create, moving, sizing, painting) go through GetChromeWndInterface. An unbound manager
// (no core, no factory, or the factory made nothing) logs each call and returns a fallback.
//
//   CChromeWndManager manager;  // the first use of the browser in the process chooses the core
//   if (CChromeWndInterface* window = manager.GetChromeWndInterface()) window->Create(...);
//   manager.LoadURL(L"https://example.com/", nullptr);
#pragma once

#include "ChromeWndInterface.h"
#include "KWBrowserLoaderExport.h"
#include "platform/win32/types.h"

class CKWBrowserLoader;

class KWBROWSERLOADER_API CChromeWndManager {
 public:
  CChromeWndManager();
  // Deletes the window object.
  virtual ~CChromeWndManager();
  // The manager is the window object's only owner.
  CChromeWndManager(const CChromeWndManager&) = delete;
  CChromeWndManager& operator=(const CChromeWndManager&) = delete;

  // Asks the core's factory for a window object and keeps it, deleting one it replaces.
  void CreateCChromeWnd();
  // The window object; null while unbound. The manager keeps owning it.
  CChromeWndInterface* GetChromeWndInterface();

  BOOL HasBrowserCreated();
  BOOL SafeClose();
  void ReloadPage();
  void StopLoadPage();
  CEF_LOAD_URL_RESULT LoadURL(const wchar_t* url, CefCustomizedSetting* setting);
  const wchar_t* GetCurrentURL();
  void GoBack();
  void CallWebJavascriptFunction(int browserId, const wchar_t* function, const wchar_t* argument);
  void SetRelatedContainerID(DWORD id);
  DWORD GetRelatedContainerID();
  int GetBrowserID();
  void SetParentHandle(HWND parent);
  BOOL LoadFailedURL();

 private:
  CChromeWndInterface* m_pChromeWndInterface = nullptr;
  HMODULE m_hWebCefCoreDll = nullptr;
  CKWBrowserLoader* m_pBrowserLoader = nullptr;
};
