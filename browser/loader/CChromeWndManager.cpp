// The window manager: bound once, at construction, to the core the loader chose. Its
// forwarders call the window object's operation of the same name; unbound, each logs on the
// "CChromeWndManager" channel and returns its fallback.
#include "CChromeWndManager.h"

#include <utility>

#include "KWBrowserCoreExports.h"
#include "KWBrowserLoader.h"
#include "browser/loader/CoreExport.h"
#include "browser/loader/Guarded.h"
#include "platform/win32.h"

using kwloader::Log;
using kwloader::LogChannel;

namespace {

// Every forwarder goes through here. With no window object it logs the member's name and returns
// the fallback without calling anything. Otherwise it runs the call through kwloader::Guarded
// under the same name and fallback. The call is captured by reference, which holds because it runs
// before Forward returns.
template <class Result, class Call>
Result Forward(CChromeWndInterface* window, const wchar_t* member, Result fallback, Call call) {
  if (!window) {
    Log(LogChannel::kManager, L"[CChromeWndManager][%s] failed to get func.", member);
    return fallback;
  }
  return kwloader::Guarded(member, fallback, [&] { return call(window); });
}

template <class Call>
void ForwardVoid(CChromeWndInterface* window, const wchar_t* member, Call call) {
  // A void operation runs as one that returns 0 with fallback 0, so it gets the same null check,
  // log line and guard, and the 0 is dropped.
  Forward(window, member, 0, [&](CChromeWndInterface* bound) {
    call(bound);
    return 0;
  });
}

}  // namespace

CChromeWndManager::CChromeWndManager() {
  kwloader::GuardedVoid(L"CChromeWndManager", [this] {
    m_pBrowserLoader = CKWBrowserLoader::GetInstance();  // the first use in a process chooses the core
    // This copies the loader's handle, so if the loader later clears its own, as
    // InitializeBrowserEngine does when its export is missing, this manager keeps the old value.
    m_hWebCefCoreDll = m_pBrowserLoader->GetWebCefCoreDll();
    // Without a core no window object is made here.
    if (!m_hWebCefCoreDll) {
      Log(LogChannel::kManager,
          L"[CChromeWndManager][CChromeWndManager] failed to get m_hWebCefCoreDll，Error Code:%d ", GetLastError());
      return;
    }
    CreateCChromeWnd();
  });
}

CChromeWndManager::~CChromeWndManager() {
  // The manager owns the window object, but the core library that holds its code is not released
  // here.
  delete m_pChromeWndInterface;
  m_pChromeWndInterface = nullptr;
}

void CChromeWndManager::CreateCChromeWnd() {
  kwloader::GuardedVoid(L"CreateCChromeWnd", [this] {
    if (!m_hWebCefCoreDll) return;
    // The factory export is looked up on every call rather than kept.
    auto* factory =
        kwloader::CoreExport<decltype(::CreateCChromeWndInstance)>(m_hWebCefCoreDll, "CreateCChromeWndInstance");
    if (!factory) {
      Log(LogChannel::kManager,
          L"[CChromeWndManager][CreateCChromeWnd] failed to get CreateCChromeWndInstance function，Error Code:%d ",
          GetLastError());
      return;
    }
    Log(LogChannel::kManager,
        L"[CChromeWndManager][CreateCChromeWnd] succeed to get CreateCChromeWndInstance function.");
    CChromeWndInterface* made = factory();
    // A second call replaces the object: the manager owns the one it replaces, so it goes.
    delete std::exchange(m_pChromeWndInterface, made);
    // A null result has still replaced and deleted the earlier object, so the manager is now
    // unbound and its forwarders log and fall back.
    if (!made)
      Log(LogChannel::kManager,
          L"[CChromeWndManager][CreateCChromeWnd] failed to create ChromeWnd by [CreateCChromeWndInstance] function.");
  });
}

// The pointer is not owned by the caller: the next CreateCChromeWnd or the destructor deletes it,
// and it is null while unbound.
CChromeWndInterface* CChromeWndManager::GetChromeWndInterface() { return m_pChromeWndInterface; }

BOOL CChromeWndManager::HasBrowserCreated() {
  return Forward(m_pChromeWndInterface, L"HasBrowserCreated", BOOL(0), [](auto* w) { return w->HasBrowserCreated(); });
}

BOOL CChromeWndManager::SafeClose() {
  return Forward(m_pChromeWndInterface, L"SafeClose", BOOL(0), [](auto* w) { return w->SafeClose(); });
}

void CChromeWndManager::ReloadPage() {
  ForwardVoid(m_pChromeWndInterface, L"ReloadPage", [](auto* w) { w->ReloadPage(); });
}

void CChromeWndManager::StopLoadPage() {
  ForwardVoid(m_pChromeWndInterface, L"StopLoadPage", [](auto* w) { w->StopLoadPage(); });
}

CEF_LOAD_URL_RESULT CChromeWndManager::LoadURL(const wchar_t* url, CefCustomizedSetting* setting) {
  // When unbound, the result reads as a null-URL failure whatever url was given.
  return Forward(m_pChromeWndInterface, L"LoadURL", CEF_LOAD_URL_NULL_URL,
                 [&](auto* w) { return w->LoadURL(url, setting); });
}

const wchar_t* CChromeWndManager::GetCurrentURL() {
  // This is null when unbound, so callers must check it before reading the text.
  return Forward(m_pChromeWndInterface, L"GetCurrentURL", static_cast<const wchar_t*>(nullptr),
                 [](auto* w) { return w->GetCurrentURL(); });
}

void CChromeWndManager::GoBack() {
  ForwardVoid(m_pChromeWndInterface, L"GoBack", [](auto* w) { w->GoBack(); });
}

void CChromeWndManager::CallWebJavascriptFunction(int browserId, const wchar_t* function, const wchar_t* argument) {
  // The arguments pass through unchanged, and with no result an unbound call shows only in the
  // log.
  ForwardVoid(m_pChromeWndInterface, L"CallWebJavascriptFunction",
              [&](auto* w) { w->CallWebJavascriptFunction(browserId, function, argument); });
}

void CChromeWndManager::SetRelatedContainerID(DWORD id) {
  ForwardVoid(m_pChromeWndInterface, L"SetRelatedContainerID", [&](auto* w) { w->SetRelatedContainerID(id); });
}

DWORD CChromeWndManager::GetRelatedContainerID() {
  return Forward(m_pChromeWndInterface, L"GetRelatedContainerID", DWORD(0),
                 [](auto* w) { return w->GetRelatedContainerID(); });
}

int CChromeWndManager::GetBrowserID() {
  return Forward(m_pChromeWndInterface, L"GetBrowserID", 0, [](auto* w) { return w->GetBrowserID(); });
}

void CChromeWndManager::SetParentHandle(HWND parent) {
  ForwardVoid(m_pChromeWndInterface, L"SetParentHandle", [&](auto* w) { w->SetParentHandle(parent); });
}

BOOL CChromeWndManager::LoadFailedURL() {
  return Forward(m_pChromeWndInterface, L"LoadFailedURL", BOOL(0), [](auto* w) { return w->LoadFailedURL(); });
}
