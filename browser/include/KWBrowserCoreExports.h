// The functions a browser core library exports, under these plain names. The loader looks each
// one up in the core it loaded at every call (CKWBrowserLoader's forwarders, CChromeWndManager);
// the new core and the older one export the same set.
#pragma once

#include "ChromeWndInterface.h"
#include "platform/win32/types.h"

extern "C" {
// Starts the engine for the program's module instance; non-zero on success.
int InitializeBrowserEngine(HINSTANCE instance);
void ShutdownBrowserEngine();
// Runs the engine's sub-process; its exit code.
int ExcuteCefSubProcess(HINSTANCE instance);
// Cookies of the engine's global store, addressed by a plain host name. The store belongs to
// the GUI thread (the engine's UI thread), where these are meant to be called; a call from
// another thread checks its arguments at once and is carried to the GUI thread, where the
// store acts when that thread's event loop next runs.
// SetGlobalCookie: 1 when the store keeps the cookie; 0 for a name that is no RFC 6265 token
// (or starts "__Secure-" or "__Host-"), a cookie longer than the engine parses, a domain that
// is no plain host name, a null argument or no store (refusals are logged).
int SetGlobalCookie(const wchar_t* domain, const wchar_t* name, const wchar_t* value);
int DeleteGlobalCookie(const wchar_t* domain, const wchar_t* name);
// Answers later by posting WM_BROWSER_COOKIE_RESULT to `target`, from what the store holds
// once it has carried out the calls made before this one.
int GetGlobalCookie(const wchar_t* domain, const wchar_t* names, HWND target);
// True when no browser window is left.
bool TryCloseCef();
int GetLiveBrowserCount();
// A new window object that the caller owns and deletes, or null.
CChromeWndInterface* CreateCChromeWndInstance();
}
