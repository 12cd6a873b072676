// A browser core for the loader's tests, copied into temporary installations as the new core
// (NewCefEngine/KWBrowserCore.dll) or the older one (BrowserEngine.dll). It has a core's
// exports; each call and its arguments become a JSON line of the file named by
// BROWSER_DOUBLE_CALL_LOG, "library" being the path the library was loaded from, and the
// factory makes window objects that record their calls alike. Results are fixed and distinct,
// so a test sees that they pass through unchanged. Variants: BROWSER_DOUBLE_NO_INIT lacks
// InitializeBrowserEngine, BROWSER_DOUBLE_NO_FACTORY lacks the factory, and
// BROWSER_DOUBLE_NULL_FACTORY's factory makes nothing.
#include <cstdint>

#include "KWBrowserCoreExports.h"
#include "browser/loader/tests/DoubleRecord.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int64_t Value(const void* pointer) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer)); }

const browser_double::CLoadRecord s_loaded;

// A window object: every operation is recorded with the object's serial number; each result
// is the operation's place in the interface (GetRelatedContainerID: the id set last).
class CRecordingChromeWnd : public CChromeWndInterface {
 public:
  CRecordingChromeWnd() : m_serial(++s_made) { Call("CreateCChromeWndInstance").WriteToLog(); }
  ~CRecordingChromeWnd() override { Call("~CChromeWndInterface").WriteToLog(); }

  void MoveWindow(int x, int y, int width, int height, BOOL repaint) override {
    Call("MoveWindow")
        .Arg("x", x)
        .Arg("y", y)
        .Arg("width", width)
        .Arg("height", height)
        .Arg("repaint", repaint)
        .WriteToLog();
  }
  void MoveWindow(const RECT& rect) override {
    Call("MoveWindow")
        .Arg("left", static_cast<int>(rect.left))
        .Arg("bottom", static_cast<int>(rect.bottom))
        .WriteToLog();
  }
  void Invalidate(BOOL erase) override { Call("Invalidate").Arg("erase", erase).WriteToLog(); }
  void UpdateWindow() override { Call("UpdateWindow").WriteToLog(); }
  HWND GetSafeHwnd() const override {
    Call("GetSafeHwnd").WriteToLog();
    return nullptr;
  }
  BOOL DestoryWindow() override {
    Call("DestoryWindow").WriteToLog();
    return 6;
  }
  void OnSize(UINT type, int width, int height) override {
    Call("OnSize").Arg("type", type).Arg("width", width).Arg("height", height).WriteToLog();
  }
  BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT&, CWnd* parent, UINT id,
              CCreateContext*) override {
    Call("Create")
        .Arg("className", className)
        .Arg("windowName", windowName)
        .Arg("style", style)
        .Arg("parent", Value(parent))
        .Arg("id", id)
        .WriteToLog();
    return 8;
  }
  BOOL HasBrowserCreated() override {
    Call("HasBrowserCreated").WriteToLog();
    return 9;
  }
  BOOL SafeClose() override {
    Call("SafeClose").WriteToLog();
    return 10;
  }
  void ReloadPage() override { Call("ReloadPage").WriteToLog(); }
  void StopLoadPage() override { Call("StopLoadPage").WriteToLog(); }
  CEF_LOAD_URL_RESULT LoadURL(const wchar_t* url, CefCustomizedSetting* setting) override {
    auto record = Call("LoadURL");
    record.Arg("url", url);
    if (setting) record.Arg("allowNavigationFocus", setting->bAllowNavigationFocus);
    else record.Arg("setting", Json::Value(Json::nullValue));
    record.WriteToLog();
    return CEF_LOAD_URL_NOT_READY;
  }
  const wchar_t* GetCurrentURL() override {
    Call("GetCurrentURL").WriteToLog();
    return L"https://double.example/current?页";
  }
  void GoBack() override { Call("GoBack").WriteToLog(); }
  void CallWebJavascriptFunction(int browserId, const wchar_t* function, const wchar_t* argument) override {
    Call("CallWebJavascriptFunction")
        .Arg("browserId", browserId)
        .Arg("function", function)
        .Arg("argument", argument)
        .WriteToLog();
  }
  void SetRelatedContainerID(DWORD id) override {
    m_containerId = id;
    Call("SetRelatedContainerID").Arg("id", static_cast<int64_t>(id)).WriteToLog();
  }
  DWORD GetRelatedContainerID() override {
    Call("GetRelatedContainerID").WriteToLog();
    return m_containerId;
  }
  int GetBrowserID() override {
    Call("GetBrowserID").WriteToLog();
    return 19;
  }
  void SetParentHandle(HWND parent) override { Call("SetParentHandle").Arg("parent", Value(parent)).WriteToLog(); }
  BOOL LoadFailedURL() override {
    Call("LoadFailedURL").WriteToLog();
    return 21;
  }

 private:
  browser_double::CRecord Call(const char* name) const { return browser_double::CRecord(name).Arg("window", m_serial); }

  static int s_made;
  const int m_serial;
  DWORD m_containerId = 0;
};

int CRecordingChromeWnd::s_made = 0;

}  // namespace

#ifndef BROWSER_DOUBLE_NO_INIT
DOUBLE_EXPORT int InitializeBrowserEngine(HINSTANCE instance) {
  browser_double::CRecord("InitializeBrowserEngine").Arg("instance", Value(instance)).WriteToLog();
  return 7;
}
#endif

DOUBLE_EXPORT void ShutdownBrowserEngine() { browser_double::CRecord("ShutdownBrowserEngine").WriteToLog(); }

DOUBLE_EXPORT int ExcuteCefSubProcess(HINSTANCE instance) {
  browser_double::CRecord("ExcuteCefSubProcess").Arg("instance", Value(instance)).WriteToLog();
  return 42;
}

DOUBLE_EXPORT int SetGlobalCookie(const wchar_t* domain, const wchar_t* name, const wchar_t* value) {
  browser_double::CRecord("SetGlobalCookie").Arg("domain", domain).Arg("name", name).Arg("value", value).WriteToLog();
  return 3;
}

DOUBLE_EXPORT int DeleteGlobalCookie(const wchar_t* domain, const wchar_t* name) {
  browser_double::CRecord("DeleteGlobalCookie").Arg("domain", domain).Arg("name", name).WriteToLog();
  return 4;
}

DOUBLE_EXPORT int GetGlobalCookie(const wchar_t* domain, const wchar_t* names, HWND target) {
  browser_double::CRecord("GetGlobalCookie")
      .Arg("domain", domain)
      .Arg("names", names)
      .Arg("target", Value(target))
      .WriteToLog();
  return 5;
}

DOUBLE_EXPORT bool TryCloseCef() {
  browser_double::CRecord("TryCloseCef").WriteToLog();
  return true;
}

DOUBLE_EXPORT int GetLiveBrowserCount() {
  browser_double::CRecord("GetLiveBrowserCount").WriteToLog();
  return 6;
}

#ifndef BROWSER_DOUBLE_NO_FACTORY
DOUBLE_EXPORT CChromeWndInterface* CreateCChromeWndInstance() {
#ifdef BROWSER_DOUBLE_NULL_FACTORY
  browser_double::CRecord("CreateCChromeWndInstance").Arg("made", false).WriteToLog();
  return nullptr;
#else
  return new CRecordingChromeWnd;
#endif
}
#endif
