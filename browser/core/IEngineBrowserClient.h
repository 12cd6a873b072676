// The client of an engine browser: it hears the browser's life, loads, display, focus and
// renderer events, and the process messages of its pages' script bridge (IKWPageClient).
// Every call arrives on the engine's UI thread (the Qt GUI thread), never inside a call the
// client made of the browser.
#pragma once

#include <memory>
#include <string>

#include "IKWPageClient.h"

class CEngineBrowser;
using CEngineBrowserRef = std::shared_ptr<CEngineBrowser>;

// Who asks for the keyboard focus.
enum class EngineFocusSource { kNavigation, kSystem };

// The engine's error codes of failed loads. Qt WebEngine tells a failed load, not why; the
// core knows its own aborts and refused certificates and reports any other failure, HTTP
// error pages included, as kLoadFailed.
constexpr int kLoadFailed = -2;
constexpr int kLoadAborted = -3;
constexpr int kLoadCertificateRefused = -113;
constexpr int kLoadUnknownScheme = -302;

class IEngineBrowserClient : public IKWPageClient {
 public:
  virtual void OnAfterCreated(const CEngineBrowserRef& browser) = 0;
  // The page accepted the close; false lets the engine go on closing.
  virtual bool DoClose(const CEngineBrowserRef& browser) = 0;
  // The page and its view are gone; the browser's last event.
  virtual void OnBeforeClose(const CEngineBrowserRef& browser) = 0;
  virtual void OnLoadingStateChange(const CEngineBrowserRef& browser, bool isLoading, bool canGoBack,
                                    bool canGoForward) = 0;
  virtual void OnLoadStart(const CEngineBrowserRef& browser) = 0;
  virtual void OnLoadEnd(const CEngineBrowserRef& browser, bool mainFrame, int httpStatusCode) = 0;
  virtual void OnLoadError(const CEngineBrowserRef& browser, bool mainFrame, int errorCode,
                           const std::wstring& errorText, const std::wstring& failedUrl) = 0;
  virtual void OnAddressChange(const CEngineBrowserRef& browser, bool mainFrame, const std::wstring& url) = 0;
  virtual void OnTitleChange(const CEngineBrowserRef& browser, const std::wstring& title) = 0;
  virtual bool OnConsoleMessage(const CEngineBrowserRef& browser, int level, const std::wstring& message,
                                const std::wstring& source, int line) = 0;
  // True cancels the focus.
  virtual bool OnSetFocus(const CEngineBrowserRef& browser, EngineFocusSource source) = 0;
  virtual void OnGotFocus(const CEngineBrowserRef& browser) = 0;
  virtual void OnRenderProcessTerminated(const CEngineBrowserRef& browser, int status) = 0;
};
