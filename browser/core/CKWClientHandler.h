// The engine client of one browser window (CKWChromeWnd): it keeps the window's main
// browser, carries out the window's load, close and move requests, and turns page events
// into messages posted to the window's event target (BrowserMessages.h). Engine callbacks
// arrive on the engine's UI thread.
//
// Close protocol: the window's SafeClose asks CloseAllPopups and CloseMainBrowser; the page
// accepts and DoClose sets m_bMainClosing; the window's next SafeClose destroys the window;
// OnBeforeClose lowers the counts, and when the last browser of the process has closed the
// loader's main window gets WM_OP_READY_EXIT after the callback has returned.
//
// Handlers are named in log lines by a serial number ("#7"), unique in the process.
#pragma once

#include <QWebEngineProfile>

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "CFindInPage.h"
#include "ChromeWndInterface.h"
#include "DownloadGate.h"
#include "IEngineBrowserClient.h"
#include "KWBrowserCoreExport.h"
#include "ScriptDialogGate.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

class KWBROWSERCORE_API CKWClientHandler : public IEngineBrowserClient,
                                           public std::enable_shared_from_this<CKWClientHandler> {
 public:
  // `parent`: the event target; `chromeWnd`: the browser window.
  CKWClientHandler(HWND parent, HWND chromeWnd);
  ~CKWClientHandler() override;

  unsigned GetSerial() const { return m_serial; }

  // Called by the browser window (host's UI thread).
  // Before the engine creates the main browser: the window's client rectangle, the URL (the
  // one a renderer crash reloads) and, when a setting is given, its navigation focus byte.
  void SetCreateParams(const RECT& client, const wchar_t* url, const CefCustomizedSetting* setting);
  // The engine refused to create the main browser: none will ever close, so nothing keeps the
  // window from going.
  void OnCreateBrowserFailed();
  CEF_LOAD_URL_RESULT LoadPageURL(const wchar_t* url);
  // The core's one profile.
  QWebEngineProfile* GetOwnRequestContext();
  // On the engine's UI thread; from any other thread each posts itself there.
  void CloseAllPopups(bool force);
  void CloseMainBrowser(bool force);
  void NotifyMoveOrResize();

  // IEngineBrowserClient
  bool OnProcessMessageReceived(CKWWebPage* page, const CKWProcessMessage& message) override;
  void OnAfterCreated(const CEngineBrowserRef& browser) override;
  bool DoClose(const CEngineBrowserRef& browser) override;
  void OnBeforeClose(const CEngineBrowserRef& browser) override;
  void OnLoadingStateChange(const CEngineBrowserRef& browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override;
  void OnLoadStart(const CEngineBrowserRef& browser) override;
  void OnLoadEnd(const CEngineBrowserRef& browser, bool mainFrame, int httpStatusCode) override;
  void OnLoadError(const CEngineBrowserRef& browser, bool mainFrame, int errorCode, const std::wstring& errorText,
                   const std::wstring& failedUrl) override;
  void OnAddressChange(const CEngineBrowserRef& browser, bool mainFrame, std::wstring url) override;
  void OnTitleChange(const CEngineBrowserRef& browser, const std::wstring& title) override;
  bool OnConsoleMessage(const CEngineBrowserRef& browser, int level, const std::wstring& message,
                        const std::wstring& source, int line) override;
  bool OnSetFocus(const CEngineBrowserRef& browser, EngineFocusSource source) override;
  void OnGotFocus(const CEngineBrowserRef& browser) override;

  // Writes the core's html\LocalJS\ExportExcel.html for the table and posts
  // WM_BROWSER_EXPORT_DONE with the export file name; silent when the page cannot be written.
  void ExportHtmlTableFile(int browserId, const std::wstring& fileName, const std::wstring& table);
  void OnRenderProcessTerminated(const CEngineBrowserRef& browser, int status) override;
  bool OnBeforePopup(const CEngineBrowserRef& opener, const std::wstring& targetUrl,
                     const std::wstring& targetFrameName, CPopupWindowInfo& info) override;
  void OnBeforeDownload(const CEngineBrowserRef& browser, const std::wstring& suggestedName,
                        const std::function<void(const std::wstring&, bool)>& proceed) override;
  void OnDownloadUpdated(const CEngineBrowserRef& browser, const CDownloadState& state) override;
  bool OnKeyEvent(const CEngineBrowserRef& browser, const CEngineKeyEvent& event) override;
  void OnBeforeContextMenu(const CEngineBrowserRef& browser, int typeFlags, CContextMenuModel& model) override;
  bool OnContextMenuCommand(const CEngineBrowserRef& browser, int commandId) override;
  bool OnBeforeBrowse(const CEngineBrowserRef& browser, const std::wstring& url, bool userGesture) override;
  bool OnJSDialog(const CEngineBrowserRef& browser, const std::wstring& originUrl, EngineJSDialogType type,
                  const std::wstring& message, const std::wstring& defaultPrompt, bool& answer,
                  bool& suppress) override;
  void OnDialogClosed(const CEngineBrowserRef& browser) override;

  // The live popup whose host window is `hwnd`, or none.
  CEngineBrowserRef FindPopupByWindow(HWND hwnd) const;

  // The engine's developer tools for the browser, in a window "DevTools" owned by its host.
  void OpenDevTools(const CEngineBrowserRef& browser);
  // Where a download is offered: the user's Documents folder and the suggested name made safe
  // (SafeDownloadName: its last component, nothing hidden); empty without the folder.
  static std::wstring GetDownloadPath(const std::wstring& suggestedName);

  // The browsers of every handler alive in the process (main browsers and popups).
  static int ProcessBrowserCount();
  // The console log's path for a core folder: the folder cut before its first
  // "\NewCefEngine" (either separator), else the whole folder, then "\Logs\cef_console.log".
  static std::wstring ConsoleLogPathOf(const std::wstring& coreFolder);

  // Read by the browser window (the main browser and its host, the identifier, the closing
  // flag, the current URL) and by tests; changed only by the operations above and the engine's
  // callbacks.
  const CEngineBrowserRef& GetMainBrowser() const { return m_pMainBrowser; }
  int GetMainBrowserId() const { return m_nMainBrowserId; }
  bool IsMainClosing() const { return m_bMainClosing; }
  // The URL of the last load or main-frame address change; empty before either.
  const std::wstring& GetCurrentURL() const { return m_strCurrentURL; }
  const std::list<CEngineBrowserRef>& GetPopups() const { return m_lstPopups; }
  // Titles for popups by browser id ("SetOpenTitle"; the main browser's goes to its next popup).
  const std::map<int, std::wstring>& GetPopupTitles() const { return m_mapPopupTitle; }
  const CFindInPage& GetFindInPage() const { return m_find; }

 private:
  // The page functions posted to the host, each from a process message of its name.
  void OnClickEventMessage(const CEngineBrowserRef& browser, int reported, const CKWProcessMessage& message);
  void OnCommonCallMessage(const CEngineBrowserRef& browser, int reported, const CKWProcessMessage& message);
  void OnSetOpenTitleMessage(const CEngineBrowserRef& browser, int reported, const CKWProcessMessage& message);
  void OnExportMessage(const CEngineBrowserRef& browser, int reported, const CKWProcessMessage& message);
  bool IsMainBrowser(const CEngineBrowserRef& browser) const;
  // The user's last input to the window's own page or to any of its popups.
  std::chrono::steady_clock::time_point LastUserInputToTheWindow() const;
  // The dialog's origin is the page's own (the main frame's, as far as the engine tells).
  static bool FromTheMainFrame(const CEngineBrowserRef& browser, const std::wstring& originUrl);
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
  void PostReadyExitLater() const;

  std::list<CEngineBrowserRef> m_lstPopups;
  HWND m_hParentHandle;
  HWND m_hChromeWnd;
  RECT m_rcCreate{};
  CEngineBrowserRef m_pMainBrowser;
  HWND m_hMainBrowserWnd = nullptr;
  int m_nMainBrowserId = 0;
  bool m_bMainClosing = false;
  std::wstring m_strLoadURL;
  std::wstring m_strCurrentURL;
  std::unique_ptr<bool> m_pNavFocusSetting;
  std::map<int, std::wstring> m_mapPopupTitle;
  // The script dialogs and the downloads the window's pages (its own and its popups') may still
  // show and start (engine's UI thread).
  CScriptDialogGate m_dialogGate;
  CDownloadGate m_downloadGate;
  // When each browser's last load began, by browser id.
  std::map<int, std::chrono::steady_clock::time_point> m_loadStarted;
  // Browsers whose frames' suppressed dialogs were logged (once a document).
  std::set<int> m_framesDialogsTold;
  std::recursive_mutex m_lock;
  // Find in the page of a popup showing a PDF (Ctrl+F).
  CFindInPage m_find;
  const unsigned m_serial;
  // The main browser was counted among the process's browsers (it is lowered only then).
  bool m_bMainCounted = false;
};
