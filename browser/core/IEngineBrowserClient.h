// The client of an engine browser: it hears the browser's life, loads, display, focus and
// renderer events, and the process messages of its pages' script bridge (IKWPageClient).
// Every call arrives on the engine's UI thread (the Qt GUI thread), never inside a call the
// client made of the browser.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IKWPageClient.h"
#include "KWBrowserCoreExport.h"
#include "platform/win32/types.h"

class QMenu;
class QWebEnginePage;

class CEngineBrowser;
using CEngineBrowserRef = std::shared_ptr<CEngineBrowser>;

// Who asks for the keyboard focus.
enum class EngineFocusSource { kNavigation, kSystem };

// The engine's error codes of failed loads. Qt WebEngine tells a failed load, not why; the
// core knows its own aborts (a stop, a navigation that brought no document of its own) and
// refused certificates and reports any other failure (the engine's error page: no
// connection, no answer) as kLoadFailed. An HTTP error page with a body is no failure: it
// ends as a load with its status (NavigationStatus.h).
constexpr int kLoadFailed = -2;
constexpr int kLoadAborted = -3;
constexpr int kLoadCertificateRefused = -113;
constexpr int kLoadUnknownScheme = -302;

// The window a popup opens in, as the client fills it before the engine makes it.
struct CPopupWindowInfo {
  HWND parent = nullptr;  // the owner of the top-level popup
  DWORD style = 0;
  std::wstring windowName;
  RECT bounds{};
};

// A download's state, as the engine reports it.
struct CDownloadState {
  bool inProgress = false;
  bool complete = false;
  bool canceled = false;
  std::wstring fullPath;
};

// A key the page left unhandled, in the engine's terms.
enum class EngineKeyEventType { kRawKeyDown, kKeyDown, kKeyUp, kChar };
constexpr int kEventFlagCapsLockOn = 1;
constexpr int kEventFlagShiftDown = 2;
constexpr int kEventFlagControlDown = 4;
constexpr int kEventFlagAltDown = 8;
struct CEngineKeyEvent {
  EngineKeyEventType type = EngineKeyEventType::kKeyDown;
  int modifiers = 0;
  int windowsKeyCode = 0;
  bool focusOnEditableField = false;
};

// The page's context menu while the client shapes it: the engine's items, then the client's
// own, whose commands come back to the client.
class KWBROWSERCORE_API CContextMenuModel {
 public:
  CContextMenuModel(QMenu* menu, QWebEnginePage* page) : m_menu(menu), m_page(page) {}
  int GetCount() const;
  // The engine's view-source item, or -1.
  int IndexOfViewSource() const;
  bool RemoveAt(int index);
  void AddSeparator();
  void AddItem(int commandId, const std::wstring& label);

 private:
  QMenu* m_menu;
  QWebEnginePage* m_page;
};
constexpr int kContextMenuTypePage = 1;
constexpr int kContextMenuTypeFrame = 2;

enum class EngineJSDialogType { kAlert = 0, kConfirm = 1, kPrompt = 2 };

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
  // `httpStatusCode`: the status of the response the page came from; 0 without one (a local
  // or data page).
  virtual void OnLoadEnd(const CEngineBrowserRef& browser, bool mainFrame, int httpStatusCode) = 0;
  virtual void OnLoadError(const CEngineBrowserRef& browser, bool mainFrame, int errorCode,
                           const std::wstring& errorText, const std::wstring& failedUrl) = 0;
  // `url` is the client's to keep: an address may be megabytes long, and is never copied.
  virtual void OnAddressChange(const CEngineBrowserRef& browser, bool mainFrame, std::wstring url) = 0;
  virtual void OnTitleChange(const CEngineBrowserRef& browser, const std::wstring& title) = 0;
  virtual bool OnConsoleMessage(const CEngineBrowserRef& browser, int level, const std::wstring& message,
                                const std::wstring& source, int line) = 0;
  // True cancels the focus.
  virtual bool OnSetFocus(const CEngineBrowserRef& browser, EngineFocusSource source) = 0;
  virtual void OnGotFocus(const CEngineBrowserRef& browser) = 0;
  virtual void OnRenderProcessTerminated(const CEngineBrowserRef& browser, int status) = 0;

  // A page asks for a new window; true refuses it. The engine knows the target only when the
  // new page first navigates, so the call comes then.
  virtual bool OnBeforePopup(const CEngineBrowserRef&, const std::wstring& /*targetUrl*/,
                             const std::wstring& /*targetFrameName*/, CPopupWindowInfo&) {
    return true;
  }
  // `proceed(path, showDialog)` continues the download; not calling it cancels it.
  virtual void OnBeforeDownload(const CEngineBrowserRef&, const std::wstring& /*suggestedName*/,
                                const std::function<void(const std::wstring&, bool)>& /*proceed*/) {}
  virtual void OnDownloadUpdated(const CEngineBrowserRef&, const CDownloadState&) {}
  // True: handled (the key goes no further).
  virtual bool OnKeyEvent(const CEngineBrowserRef&, const CEngineKeyEvent&) { return false; }
  virtual void OnBeforeContextMenu(const CEngineBrowserRef&, int /*typeFlags*/, CContextMenuModel&) {}
  virtual bool OnContextMenuCommand(const CEngineBrowserRef&, int /*commandId*/) { return false; }
  // A navigation of one of the browser's frames, `url` percent-encoded as the page wrote it;
  // `userGesture`: the user clicked a link. True cancels it.
  virtual bool OnBeforeBrowse(const CEngineBrowserRef&, const std::wstring& /*url*/, bool /*userGesture*/) {
    return false;
  }
  // A script dialog; true: handled by the client (`answer` for a confirm). False with
  // `suppress` set: the dialog is not shown and the script goes on; false otherwise: the
  // engine's own dialog.
  virtual bool OnJSDialog(const CEngineBrowserRef&, const std::wstring& /*originUrl*/, EngineJSDialogType,
                          const std::wstring& /*message*/, const std::wstring& /*defaultPrompt*/, bool& /*answer*/,
                          bool& suppress) {
    suppress = false;
    return false;
  }
  // The engine's own dialog, shown after OnJSDialog left it to the engine, has closed.
  virtual void OnDialogClosed(const CEngineBrowserRef&) {}
};
