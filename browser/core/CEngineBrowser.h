// The engine's browser on Qt WebEngine: one page (CKWWebPage) shown by a view in two real
// windows of the window layer, as the engine lays out its browsers: a host window (a child of
// the window that asked for the browser, style 0x56010000), which is the browser's window
// handle, holding the content window of class "Chrome_WidgetWin_0" whose widget holds the
// view. The page's identifier is the browser's. Everything runs on the engine's UI thread.
//
// Life: CreateBrowser makes the windows, the view and the page; on a later turn of the event
// loop the client hears OnAfterCreated and the first URL starts loading, so until then the
// browser has no main frame for other loads. CloseBrowser(false) runs the page's
// beforeunload; when the page accepts, the client hears DoClose, the view and the page are
// deleted (OnBeforeClose) and WM_CLOSE goes to the window that asked for the browser (the
// engine's close request). A forced close, the engine's shutdown, or the host window's
// destruction deletes them at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CKWWebPage.h"
#include "CTrustedOrigins.h"
#include "IEngineBrowserClient.h"
#include "KWBrowserCoreExport.h"
#include "NavigationStatus.h"
#include "platform/win32/types.h"

class QPoint;
class QWebEngineDownloadItem;
class QWebEngineView;
class QWidget;

class KWBROWSERCORE_API CEngineBrowser : public QObject, public std::enable_shared_from_this<CEngineBrowser> {
  Q_OBJECT

 public:
  // The content window's class.
  static constexpr wchar_t kContentWindowClass[] = L"Chrome_WidgetWin_0";
  static constexpr DWORD kHostWindowStyle = 0x56010000;

  // Starts a browser in a new host window, a child of `parent` at `bounds`, that will load
  // `url` (trusted for the page's script bridge, with the other URLs the host gives it). False
  // when the engine does not run or the windows cannot be made: the engine refuses.
  static bool CreateBrowser(HWND parent, const RECT& bounds, std::shared_ptr<IEngineBrowserClient> client,
                            const std::wstring& url, std::shared_ptr<CTrustedOrigins> trust);
  // The browser of a page, while it lives.
  static CEngineBrowserRef FromPage(const CKWWebPage* page);
  // Closes every browser at once (the engine's shutdown).
  static void CloseAllBrowsers();

  ~CEngineBrowser() override;

  int GetIdentifier() const { return m_id; }
  // A browser opened by a page (window.open, a link to a new window) or the developer tools.
  bool IsPopup() const { return m_popup; }
  // The host window; null once the browser has closed.
  HWND GetWindowHandle() const { return m_closed ? nullptr : m_host; }
  HWND GetContentWindow() const { return m_closed ? nullptr : m_content; }
  bool HasMainFrame() const { return !m_closed && m_created && m_page; }
  bool IsLoading() const { return m_loading; }
  std::wstring MainFrameURL() const;
  CKWWebPage* Page() const { return m_page; }

  // The host gives the main frame a URL (trusted for the script bridge).
  void LoadURL(const std::wstring& url);
  void Reload();
  void StopLoad();
  void GoBack();
  void ExecuteJavaScript(const std::wstring& code);
  void CloseBrowser(bool force);
  // Qt widgets follow their windows: nothing to tell the engine.
  void NotifyMoveOrResizeStarted() {}
  // Opens the engine's developer tools for this page in a new popup browser made as `info`
  // says, whose events go to `client`; shows the one already open instead.
  void ShowDevTools(const CPopupWindowInfo& info, std::shared_ptr<IEngineBrowserClient> client);
  // Finds `text` in the page (the same text again: the next match); an empty text stops
  // and clears the selection.
  void Find(const std::wstring& text, bool forward, bool matchCase, bool findNext);
  void StopFinding(bool clearSelection);
  // The focus is in a field of the page that takes text.
  bool FocusOnEditableField() const;
  // When the user last clicked, typed or touched in the page (the epoch when never).
  std::chrono::steady_clock::time_point LastUserInput() const { return m_lastUserInput; }

 private:
  CEngineBrowser(HWND parent, std::shared_ptr<IEngineBrowserClient> client, const std::wstring& url);
  // The host window (`style`; a child of m_parent, or a top-level window owned by it), the
  // content window and the view of m_page.
  bool MakeWindows(const RECT& bounds, DWORD style, const std::wstring& name);
  void HookPage();
  // A page of this browser asks for a new window: a popup that waits for its first
  // navigation, when its client decides.
  QWebEnginePage* RequestPopup();
  CEngineBrowserRef NewPopup();
  bool OpenPopup(const QUrl& url);
  bool OpenPopupWindows(const CPopupWindowInfo& info);
  void DropPendingPopup();
  bool OnNavigation(const QUrl& url, bool userGesture);
  bool OnScriptDialog(int type, const QUrl& origin, const QString& message, bool* answer);
  void OnKey(UINT message, WPARAM key);
  void ShowContextMenu(const QPoint& where);
  static void OnDownloadRequested(QWebEngineDownloadItem* item);
  void BeginDownload(QWebEngineDownloadItem* item);
  static QString FileOf(const QWebEngineDownloadItem* item);
  static void RemoveUnfinishedFile(const QWebEngineDownloadItem* item);
  void CancelDownloads();
  void ConnectPage();
  void ReportCreated();
  void OnLoadFinished(bool ok);
  // Tells the client how the load ended, by what it committed (NavigationStatus.h).
  void ReportLoadEnd(bool ok);
  void OnCloseRequested();
  void OnFocusChanged(QWidget* old, QWidget* now);
  // A load, stop or history step while a load runs ends that load: it is reported aborted.
  void NoteInterruption();
  void NoteNewLoad();
  // A load begins (before anything of it commits): marks the history entry shown.
  void NoteLoadStart();
  // The load ending on `shown` (marked `now`) committed an entry of its own.
  bool CommittedOwnEntry(const CCommittedEntry& shown, const CHistoryMark& now) const;
  // Deletes the view and the page and ends the browser; the host window too unless it is
  // being destroyed already.
  void Finish(bool hostDestroying);

  // Notes the user's input to any browser's page.
  static void WatchUserInput();

  static LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ContentWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  int m_id = 0;
  bool m_popup = false;
  bool m_pendingPopup = false;  // made for a page's request, no window yet
  std::weak_ptr<CEngineBrowser> m_opener;
  std::weak_ptr<CEngineBrowser> m_devTools;  // the window of developer tools on this page
  HWND m_parent;
  HWND m_host = nullptr;
  HWND m_content = nullptr;
  QPointer<QWebEngineView> m_view;
  QPointer<CKWWebPage> m_page;
  std::shared_ptr<IEngineBrowserClient> m_client;
  std::wstring m_createURL;
  bool m_created = false;
  bool m_loading = false;
  bool m_interrupted = false;
  // A navigation of the main frame went ahead since the last load ended.
  bool m_navigationAccepted = false;
  bool m_closeRequested = false;
  bool m_closed = false;
  QUrl m_refusedCertificateURL;
  std::vector<QPointer<QWebEngineDownloadItem>> m_downloads;  // what the browser's pages save
  std::wstring m_lastFind;
  std::chrono::steady_clock::time_point m_lastUserInput{};
  // The main frame's last navigation that went ahead. The page's history entry the host knows
  // of is the one shown at the last load end (read from the history stream then, and marked);
  // the page may step in its own history since (an anchor, pushState, replaceState) as often
  // as it likes, which costs nothing here: the entry shown as the next load begins is marked
  // then. A load that ends on the entry shown as it began brought no document of its own.
  QUrl m_navigationURL;
  CCommittedEntry m_shownEntry;
  CHistoryMark m_shownMark;
  std::optional<CHistoryMark> m_loadStartMark;
};
