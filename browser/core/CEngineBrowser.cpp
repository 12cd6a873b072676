#include "CEngineBrowser.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QWebEngineDownloadItem>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <map>
#include <utility>

#include "CKWWebPage.h"
#include "CoreModule.h"
#include "DownloadFileName.h"
#include "DownloadLimit.h"
#include "ScriptText.h"
#include "LogToChannel.h"
#include "engine/EngineRuntime.h"
#include "platform/win32/file_dialog.h"
#include "platform/win32/message.h"
#include "platform/win32/paths.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/window.h"

namespace {

constexpr wchar_t kHostWindowClass[] = L"CefBrowserWindow";

// Kept for the process's life: browsers may close while it ends.
std::map<int, CEngineBrowserRef>& LiveBrowsers() {
  static auto* s_browsers = new std::map<int, CEngineBrowserRef>;
  return *s_browsers;
}

// Popups made for a page's request that wait for their first navigation.
std::map<int, CEngineBrowserRef>& PendingPopups() {
  static auto* s_popups = new std::map<int, CEngineBrowserRef>;
  return *s_popups;
}

std::map<HWND, CEngineBrowser*>& BrowsersByWindow() {
  static auto* s_windows = new std::map<HWND, CEngineBrowser*>;
  return *s_windows;
}

bool RegisterWindowClasses(WNDPROC hostProc, WNDPROC contentProc) {
  static const bool s_registered = [&] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = hostProc;
    wc.lpszClassName = kHostWindowClass;
    bool ok = RegisterClassExW(&wc) != 0;
    wc.lpfnWndProc = contentProc;
    wc.lpszClassName = CEngineBrowser::kContentWindowClass;
    return RegisterClassExW(&wc) != 0 && ok;
  }();
  return s_registered;
}

QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }

// The view of a browser's page: its context menu is the engine's, as the client shapes it.
class CBrowserView : public QWebEngineView {
 public:
  CBrowserView(QWidget* parent, std::function<void(const QPoint&)> showMenu)
      : QWebEngineView(parent), m_showMenu(std::move(showMenu)) {}

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override { m_showMenu(event->globalPos()); }

 private:
  std::function<void(const QPoint&)> m_showMenu;
};

constexpr char kMenuCommandProperty[] = "kwCommandId";

const wchar_t* ErrorTextOf(int code) {
  switch (code) {
    case kLoadAborted: return L"net::ERR_ABORTED";
    case kLoadCertificateRefused: return L"net::ERR_CERT_AUTHORITY_INVALID";
    default: return L"net::ERR_FAILED";
  }
}

}  // namespace

bool CEngineBrowser::CreateBrowser(HWND parent, const RECT& bounds, std::shared_ptr<IEngineBrowserClient> client,
                                   const std::wstring& url, std::shared_ptr<CTrustedOrigins> trust) {
  if (!client || !RegisterWindowClasses(HostWindowProc, ContentWindowProc)) return false;
  WatchUserInput();
  CEngineBrowserRef browser(new CEngineBrowser(parent, std::move(client), url));
  browser->m_page = CKWWebPage::Create(browser->m_client.get(), std::move(trust));
  if (!browser->m_page) return false;  // the engine does not run
  browser->m_id = browser->m_page->GetIdentifier();
  if (!browser->MakeWindows(bounds, kHostWindowStyle, std::wstring())) return false;
  LiveBrowsers()[browser->m_id] = browser;
  // The engine reports a new browser later, never inside the call that asked for it.
  std::weak_ptr<CEngineBrowser> weak = browser;
  QTimer::singleShot(0, browser.get(), [weak] {
    if (CEngineBrowserRef created = weak.lock()) created->ReportCreated();
  });
  return true;
}

void CEngineBrowser::WatchUserInput() {
  // One filter for the process: a press of a key, a button or a finger on a widget inside a
  // browser's content window is the user's input to that browser's page.
  class CInputWatch : public QObject {
   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      const QEvent::Type type = event->type();
      if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::TouchBegin) return false;
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget) return false;
      for (const auto& [id, browser] : LiveBrowsers()) {
        QWidget* content = browser->m_closed ? nullptr : win32::WidgetFromHandle(browser->m_content);
        if (content && (content == widget || content->isAncestorOf(widget)))
          browser->m_lastUserInput = std::chrono::steady_clock::now();
      }
      return false;
    }
  };
  static QPointer<QObject> s_watch;
  if (s_watch || !qApp) return;
  s_watch = new CInputWatch;
  s_watch->setParent(qApp);
  qApp->installEventFilter(s_watch);
}

CEngineBrowserRef CEngineBrowser::FromPage(const CKWWebPage* page) {
  if (!page) return nullptr;
  auto found = LiveBrowsers().find(page->GetIdentifier());
  return found != LiveBrowsers().end() && found->second->m_page == page ? found->second : nullptr;
}

void CEngineBrowser::CloseAllBrowsers() {
  std::map<int, CEngineBrowserRef> pending = std::move(PendingPopups());
  PendingPopups().clear();
  for (auto& [id, popup] : pending) popup->DropPendingPopup();
  std::map<int, CEngineBrowserRef> browsers = LiveBrowsers();
  for (auto& [id, browser] : browsers) browser->Finish(false);
}

CEngineBrowser::CEngineBrowser(HWND parent, std::shared_ptr<IEngineBrowserClient> client, const std::wstring& url)
    : m_parent(parent), m_client(std::move(client)), m_createURL(url) {}

CEngineBrowser::~CEngineBrowser() {
  delete m_view.data();
  delete m_page.data();
}

bool CEngineBrowser::MakeWindows(const RECT& bounds, DWORD style, const std::wstring& name) {
  const bool placed = bounds.left != CW_USEDEFAULT;
  const int width = placed ? bounds.right - bounds.left : CW_USEDEFAULT;
  const int height = placed ? bounds.bottom - bounds.top : CW_USEDEFAULT;
  m_host = CreateWindowExW(0, kHostWindowClass, name.empty() ? nullptr : name.c_str(), style, bounds.left, bounds.top,
                           width, height, m_parent, nullptr, nullptr, nullptr);
  if (!m_host) return false;
  BrowsersByWindow()[m_host] = this;
  RECT client{};
  GetClientRect(m_host, &client);
  m_content = CreateWindowExW(0, kContentWindowClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                              m_host, nullptr, nullptr, nullptr);
  QWidget* contentWidget = win32::WidgetFromHandle(m_content);
  if (!m_content || !contentWidget) {
    BrowsersByWindow().erase(m_host);  // a browser never made closes nothing
    DestroyWindow(m_host);
    return false;
  }
  BrowsersByWindow()[m_content] = this;
  m_view = new CBrowserView(contentWidget, [this](const QPoint& where) { ShowContextMenu(where); });
  m_view->setPage(m_page);
  m_view->setGeometry(0, 0, client.right, client.bottom);
  m_view->show();
  ConnectPage();
  return true;
}

void CEngineBrowser::HookPage() {
  // The page keeps no reference: these run only while the browser holds the page.
  CKWWebPage::CBrowserHooks hooks;
  hooks.createWindow = [this] { return RequestPopup(); };
  hooks.acceptNavigation = [this](const QUrl& url, bool userGesture, bool) { return OnNavigation(url, userGesture); };
  hooks.scriptDialog = [this](int type, const QUrl& origin, const QString& message, bool* answer) {
    return OnScriptDialog(type, origin, message, answer);
  };
  hooks.scriptDialogClosed = [this] {
    if (!m_closed && m_client) m_client->OnDialogClosed(shared_from_this());
  };
  m_page->SetBrowserHooks(std::move(hooks));
  static QPointer<QWebEngineProfile> s_downloadsHeard;
  if (QWebEngineProfile* profile = m_page->profile(); profile && s_downloadsHeard != profile) {
    s_downloadsHeard = profile;
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &CEngineBrowser::OnDownloadRequested);
  }
}

CEngineBrowserRef CEngineBrowser::NewPopup() {
  CEngineBrowserRef popup(new CEngineBrowser(nullptr, m_client, std::wstring()));
  popup->m_popup = true;
  popup->m_opener = weak_from_this();
  popup->m_page = CKWWebPage::Create(m_client.get(), m_page->SharedTrust());
  if (!popup->m_page) return nullptr;
  popup->m_id = popup->m_page->GetIdentifier();
  return popup;
}

QWebEnginePage* CEngineBrowser::RequestPopup() {
  if (m_closed || !m_client) return nullptr;
  CEngineBrowserRef popup = NewPopup();
  if (!popup) return nullptr;
  popup->m_pendingPopup = true;
  popup->HookPage();
  PendingPopups()[popup->m_id] = popup;
  // A window opened without an address (or with about:blank and a fragment) loads its blank
  // document, which the page may write, without a navigation: it opens then, asked for with
  // that address, and like every open popup goes when it is closed.
  connect(popup->m_page, &QWebEnginePage::loadStarted, popup.get(), [raw = popup.get()] {
    if (raw->m_pendingPopup) raw->OpenPopup(raw->m_page->requestedUrl());
  });
  return popup->m_page;
}

bool CEngineBrowser::OpenPopup(const QUrl& url) {
  CEngineBrowserRef self = shared_from_this();
  PendingPopups().erase(m_id);
  m_pendingPopup = false;
  CEngineBrowserRef opener = m_opener.lock();
  CPopupWindowInfo info;
  const bool refused = !opener || opener->m_closed || !m_client ||
                       m_client->OnBeforePopup(opener, url.toString().toStdWString(), std::wstring(), info);
  if (refused || !OpenPopupWindows(info)) {
    // Never inside the page's own call: the page is deleted.
    QTimer::singleShot(0, qApp, [self] { self->DropPendingPopup(); });
    return false;
  }
  return true;
}

bool CEngineBrowser::OpenPopupWindows(const CPopupWindowInfo& info) {
  if (!RegisterWindowClasses(HostWindowProc, ContentWindowProc)) return false;
  m_parent = info.parent;
  if (!MakeWindows(info.bounds, info.style, info.windowName)) return false;
  CEngineBrowserRef self = shared_from_this();
  LiveBrowsers()[m_id] = self;
  std::weak_ptr<CEngineBrowser> weak = self;
  QTimer::singleShot(0, this, [weak] {
    if (CEngineBrowserRef created = weak.lock()) created->ReportCreated();
  });
  return true;
}

void CEngineBrowser::DropPendingPopup() {
  m_closed = true;
  delete m_view.data();
  delete m_page.data();
}

void CEngineBrowser::ShowDevTools(const CPopupWindowInfo& info, std::shared_ptr<IEngineBrowserClient> client) {
  if (!HasMainFrame() || !client) return;
  // One window of tools per page: asked again, the one open shows.
  if (CEngineBrowserRef open = m_devTools.lock(); open && !open->m_closed && IsWindow(open->m_host)) {
    ShowWindow(open->m_host, SW_SHOWNORMAL);
    return;
  }
  CEngineBrowserRef tools = NewPopup();
  if (!tools) return;
  tools->m_client = std::move(client);
  tools->m_page->SetClient(tools->m_client.get());
  tools->HookPage();
  if (!tools->OpenPopupWindows(info)) {
    tools->DropPendingPopup();
    return;
  }
  m_page->setDevToolsPage(tools->m_page);
  m_devTools = tools;
}

bool CEngineBrowser::OnNavigation(const QUrl& url, bool userGesture) {
  if (m_pendingPopup) return OpenPopup(url);
  if (m_closed || !m_client) return true;
  return !m_client->OnBeforeBrowse(shared_from_this(), url.toString(QUrl::FullyEncoded).toStdWString(), userGesture);
}

bool CEngineBrowser::OnScriptDialog(int type, const QUrl& origin, const QString& message, bool* answer) {
  if (m_closed || !m_client) return false;
  bool suppress = false;
  const bool handled =
      m_client->OnJSDialog(shared_from_this(), origin.toString().toStdWString(), static_cast<EngineJSDialogType>(type),
                           message.toStdWString(), std::wstring(), *answer, suppress);
  if (!handled && suppress) *answer = false;
  return handled || suppress;
}

bool CEngineBrowser::FocusOnEditableField() const {
  // The engine's widget takes text input exactly while an editable element has the focus.
  QWidget* input = m_view ? m_view->focusProxy() : nullptr;
  return input && input->inputMethodQuery(Qt::ImEnabled).toBool();
}

void CEngineBrowser::OnKey(UINT message, WPARAM key) {
  if (m_closed || !m_client) return;
  CEngineKeyEvent event;
  event.type = message == WM_KEYUP || message == WM_SYSKEYUP ? EngineKeyEventType::kKeyUp
               : message == WM_CHAR                          ? EngineKeyEventType::kChar
                                                             : EngineKeyEventType::kRawKeyDown;
  event.windowsKeyCode = static_cast<int>(key);
  event.modifiers = ((GetKeyState(VK_CAPITAL) & 1) ? kEventFlagCapsLockOn : 0) |
                    ((GetKeyState(VK_SHIFT) & 0x8000) ? kEventFlagShiftDown : 0) |
                    ((GetKeyState(VK_CONTROL) & 0x8000) ? kEventFlagControlDown : 0) |
                    ((GetKeyState(VK_MENU) & 0x8000) ? kEventFlagAltDown : 0);
  event.focusOnEditableField = FocusOnEditableField();
  m_client->OnKeyEvent(shared_from_this(), event);
}

void CEngineBrowser::ShowContextMenu(const QPoint& where) {
  if (m_closed || !m_client || !m_view) return;
  CEngineBrowserRef self = shared_from_this();
  QMenu* menu = m_view->page()->createStandardContextMenu();
  if (!menu) return;
  menu->setAttribute(Qt::WA_DeleteOnClose, true);
  int flags = kContextMenuTypePage;
  CContextMenuModel model(menu, m_page);
  m_client->OnBeforeContextMenu(self, flags, model);
  std::weak_ptr<CEngineBrowser> weak = self;
  for (QAction* action : menu->actions()) {
    const QVariant command = action->property(kMenuCommandProperty);
    if (!command.isValid()) continue;
    QObject::connect(action, &QAction::triggered, this, [weak, id = command.toInt()] {
      if (CEngineBrowserRef browser = weak.lock())
        if (!browser->m_closed && browser->m_client) browser->m_client->OnContextMenuCommand(browser, id);
    });
  }
  if (menu->isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(where);
}

void CEngineBrowser::OnDownloadRequested(QWebEngineDownloadItem* item) {
  CEngineBrowserRef browser = FromPage(qobject_cast<CKWWebPage*>(item->page()));
  if (browser && !browser->m_closed && browser->m_client) browser->BeginDownload(item);
}

void CEngineBrowser::BeginDownload(QWebEngineDownloadItem* item) {
  CEngineBrowserRef self = shared_from_this();
  bool proceed = false, showDialog = false;
  std::wstring path;
  m_client->OnBeforeDownload(self, item->suggestedFileName().toStdWString(),
                             [&](const std::wstring& chosen, bool dialog) {
                               proceed = true;
                               path = chosen;
                               showDialog = dialog;
                             });
  if (proceed && showDialog) {
    // The engine's save dialog, offering the client's path.
    std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
    path.copy(file.data(), std::min(path.size(), file.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_closed ? nullptr : m_host;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    proceed = GetSaveFileNameW(&ofn) != FALSE;
    path = file.data();
  }
  CDownloadState state;
  if (!proceed || path.empty()) {
    // Not accepted: the engine drops the download.
    state.canceled = true;
    if (!m_closed && m_client) m_client->OnDownloadUpdated(self, state);
    return;
  }
  const QFileInfo target(QString::fromStdString(win32::ToNativePath(path)));
  item->setDownloadDirectory(target.absolutePath());
  item->setDownloadFileName(target.fileName());
  const long long limit = kwcore::DownloadLimitBytes(kwcore::ApplicationFolder());
  std::weak_ptr<CEngineBrowser> weak = self;
  QObject::connect(
      item, &QWebEngineDownloadItem::stateChanged, item, [weak, item](QWebEngineDownloadItem::DownloadState now) {
        const bool ended =
            now == QWebEngineDownloadItem::DownloadCancelled || now == QWebEngineDownloadItem::DownloadInterrupted;
        if (ended) RemoveUnfinishedFile(item);
        CEngineBrowserRef browser = weak.lock();
        if (!browser || browser->m_closed || !browser->m_client) return;
        CDownloadState state;
        state.complete = now == QWebEngineDownloadItem::DownloadCompleted;
        state.canceled = ended;
        state.inProgress = now == QWebEngineDownloadItem::DownloadInProgress;
        state.fullPath = win32::FromNativePath(FileOf(item).toStdString());
        browser->m_client->OnDownloadUpdated(browser, state);
      });
  // A body without end, or longer than the settings allow, stops at the limit.
  QObject::connect(item, &QWebEngineDownloadItem::downloadProgress, item, [item, limit](qint64 received, qint64 total) {
    if (received <= limit && total <= limit) return;
    if (item->state() != QWebEngineDownloadItem::DownloadInProgress) return;
    LogToChannel(kCoreChannel, L"The download of %s stopped: more than the limit of %lld bytes",
                 kwcore::UrlForLog(item->url().toString().toStdWString()).c_str(), limit);
    item->cancel();
  });
  m_downloads.erase(std::remove(m_downloads.begin(), m_downloads.end(), nullptr), m_downloads.end());
  m_downloads.emplace_back(item);
  item->accept();
}

QString CEngineBrowser::FileOf(const QWebEngineDownloadItem* item) {
  return item->downloadDirectory() + QLatin1Char('/') + item->downloadFileName();
}

void CEngineBrowser::RemoveUnfinishedFile(const QWebEngineDownloadItem* item) {
  // The engine writes beside the chosen file and renames at the end: a file of that name
  // that was there before stays untouched.
  const QString file = FileOf(item) + QString::fromWCharArray(kwcore::kDownloadWorkingSuffix);
  if (QFile::exists(file) && !QFile::remove(file))
    LogToChannel(kCoreChannel, L"The unfinished download %s could not be removed", file.toStdWString().c_str());
}

void CEngineBrowser::CancelDownloads() {
  for (const QPointer<QWebEngineDownloadItem>& item : std::exchange(m_downloads, {})) {
    if (!item || item->isFinished()) continue;
    item->cancel();
    // The engine's report of the cancel may come after the engine is gone.
    RemoveUnfinishedFile(item);
  }
}

void CEngineBrowser::Find(const std::wstring& text, bool forward, bool matchCase, bool) {
  if (!HasMainFrame()) return;
  QWebEnginePage::FindFlags flags;
  if (!forward) flags |= QWebEnginePage::FindBackward;
  if (matchCase) flags |= QWebEnginePage::FindCaseSensitively;
  // The engine goes on to the next match when the same text is asked again.
  m_page->findText(ToQString(text), flags);
}

void CEngineBrowser::StopFinding(bool) {
  if (HasMainFrame()) m_page->findText(QString());
}

void CEngineBrowser::ConnectPage() {
  HookPage();
  connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
    if (!m_loading) NoteLoadStart();
    m_loading = true;
    CEngineBrowserRef self = shared_from_this();
    m_client->OnLoadingStateChange(self, true, m_page->history()->canGoBack(), m_page->history()->canGoForward());
    m_client->OnLoadStart(self);
  });
  connect(m_page, &QWebEnginePage::loadFinished, this, &CEngineBrowser::OnLoadFinished);
  connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    m_client->OnAddressChange(shared_from_this(), true, url.toString().toStdWString());
  });
  connect(m_page, &QWebEnginePage::titleChanged, this,
          [this](const QString& title) { m_client->OnTitleChange(shared_from_this(), title.toStdWString()); });
  connect(m_page, &CKWWebPage::consoleMessage, this,
          [this](int level, const QString& message, const QString& source, int line) {
            m_client->OnConsoleMessage(shared_from_this(), level, message.toStdWString(), source.toStdWString(), line);
          });
  connect(m_page, &CKWWebPage::certificateRefused, this, [this](const QUrl& url) { m_refusedCertificateURL = url; });
  connect(m_page, &CKWWebPage::frameCertificateRefused, this, [this](const QUrl& url) {
    m_client->OnLoadError(shared_from_this(), false, kLoadCertificateRefused, ErrorTextOf(kLoadCertificateRefused),
                          url.toString().toStdWString());
  });
  connect(m_page, &CKWWebPage::mainFrameNavigationAccepted, this, [this](const QUrl& url) {
    m_navigationAccepted = true;
    m_navigationURL = url;
  });
  connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            m_client->OnRenderProcessTerminated(shared_from_this(), static_cast<int>(status));
          });
  connect(m_page, &QWebEnginePage::windowCloseRequested, this, &CEngineBrowser::OnCloseRequested);
  connect(qApp, &QApplication::focusChanged, this, &CEngineBrowser::OnFocusChanged);
}

void CEngineBrowser::ReportCreated() {
  if (m_closed) return;
  CEngineBrowserRef self = shared_from_this();
  m_created = true;
  m_client->OnAfterCreated(self);
  if (m_closed || !m_page) return;
  // Focus the page may take: on a navigation, and when its window is activated.
  const bool navigationTakesFocus = !m_client->OnSetFocus(self, EngineFocusSource::kNavigation);
  m_page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, navigationTakesFocus);
  m_view->setFocusPolicy(m_client->OnSetFocus(self, EngineFocusSource::kSystem) ? Qt::ClickFocus : Qt::StrongFocus);
  if (m_popup) return;  // a popup's page navigates itself
  m_page->TrustHostUrl(QUrl(ToQString(m_createURL)));
  NoteNewLoad();
  m_page->load(QUrl(ToQString(m_createURL)));
}

std::wstring CEngineBrowser::MainFrameURL() const {
  return m_page ? m_page->url().toString().toStdWString() : std::wstring();
}

void CEngineBrowser::NoteInterruption() {
  if (m_loading) m_interrupted = true;
}

void CEngineBrowser::NoteNewLoad() {
  NoteInterruption();
  if (!m_loading) NoteLoadStart();
  m_loading = true;  // from the request on: the engine may report its start later
  m_navigationAccepted = true;
}

void CEngineBrowser::NoteLoadStart() {
  // Whatever the page did in its own history since the last load end, the entry shown now is
  // the one the host knows of.
  m_loadStartMark = HistoryMarkOf(*m_page);
}

bool CEngineBrowser::CommittedOwnEntry(const CCommittedEntry& shown, const CHistoryMark& now) const {
  // The page had stepped in its own history before the load began: that entry is known by its
  // mark.
  if (m_loadStartMark && *m_loadStartMark != m_shownMark) return now != *m_loadStartMark;
  // Else by the engine's exact time of the last load end's commit, which a reload renews.
  return !shown.known || !shown.SameCommit(m_shownEntry);
}

void CEngineBrowser::LoadURL(const std::wstring& url) {
  if (!HasMainFrame()) return;
  NoteNewLoad();
  m_page->TrustHostUrl(QUrl(ToQString(url)));
  m_page->load(QUrl(ToQString(url)));
}

void CEngineBrowser::Reload() {
  if (!HasMainFrame()) return;
  NoteNewLoad();
  m_page->triggerAction(QWebEnginePage::Reload);
}

void CEngineBrowser::StopLoad() {
  if (!HasMainFrame()) return;
  NoteInterruption();
  m_page->triggerAction(QWebEnginePage::Stop);
}

void CEngineBrowser::GoBack() {
  if (!HasMainFrame() || !m_page->history()->canGoBack()) return;
  NoteNewLoad();
  m_page->triggerAction(QWebEnginePage::Back);
}

void CEngineBrowser::ExecuteJavaScript(const std::wstring& code) {
  if (HasMainFrame()) m_page->runJavaScript(ToQString(code));
}

void CEngineBrowser::OnLoadFinished(bool ok) {
  m_loading = false;
  const bool navigated = std::exchange(m_navigationAccepted, false);
  // A load that failed before any navigation went ahead was a refused one (an address the
  // engine does not load, by a script or a click): the page that had loaded stays, and the
  // host hears nothing of it.
  if (!ok && !navigated && m_refusedCertificateURL.isEmpty()) {
    m_interrupted = false;
    m_loadStartMark.reset();
    return;
  }
  ReportLoadEnd(ok);
}

void CEngineBrowser::ReportLoadEnd(bool ok) {
  if (m_closed || !m_client) return;
  CEngineBrowserRef self = shared_from_this();
  const CCommittedEntry shown = CommittedEntryOf(*m_page);
  const CHistoryMark now = HistoryMarkOf(*m_page);
  const bool ownDocument = CommittedOwnEntry(shown, now);
  m_shownEntry = shown;
  m_shownMark = now;
  m_loadStartMark.reset();
  const QUrl navigation = m_navigationURL.isEmpty() ? m_page->url() : m_navigationURL;
  if (ok) {
    m_client->OnLoadEnd(self, true, shown.httpStatus);
  } else if (!m_refusedCertificateURL.isEmpty()) {
    m_client->OnLoadError(self, true, kLoadCertificateRefused, ErrorTextOf(kLoadCertificateRefused),
                          m_refusedCertificateURL.toString().toStdWString());
  } else if (m_interrupted || !ownDocument) {
    // Stopped, or a navigation that brought no document of its own (a download, a 204 or 205
    // answer, a redirect to an address the engine does not load): the engine ends it as
    // aborted, and the page that had loaded stays.
    if (!m_interrupted)
      LogToChannel(kCoreChannel, L"Page #%d: %s brought no document of its own", m_id,
                   kwcore::UrlForLog(navigation.toString().toStdWString()).c_str());
    m_client->OnLoadError(self, true, kLoadAborted, ErrorTextOf(kLoadAborted), navigation.toString().toStdWString());
  } else if (shown.httpStatus > 0) {
    // A document the server sent, also an HTTP error page with a body of its own: loaded, with
    // the response's status.
    m_client->OnLoadEnd(self, true, shown.httpStatus);
  } else {
    // The engine's own error page (no connection, an error answer without a body) stands at
    // the failed navigation's own address.
    const QUrl failed = shown.known ? shown.url : navigation;
    m_client->OnLoadError(self, true, kLoadFailed, ErrorTextOf(kLoadFailed), failed.toString().toStdWString());
  }
  m_interrupted = false;
  m_refusedCertificateURL.clear();
  if (m_closed || !m_page) return;
  m_client->OnLoadingStateChange(self, false, m_page->history()->canGoBack(), m_page->history()->canGoForward());
}

void CEngineBrowser::CloseBrowser(bool force) {
  if (m_closed) return;
  if (force) {
    Finish(false);
    return;
  }
  // beforeunload runs first; windowCloseRequested follows when the page lets itself close.
  m_page->triggerAction(QWebEnginePage::RequestClose);
}

void CEngineBrowser::OnCloseRequested() {
  if (m_closed || m_closeRequested) return;
  m_closeRequested = true;
  m_client->DoClose(shared_from_this());
  // Never inside the page's own signal: the page is deleted.
  QTimer::singleShot(0, this, [this] {
    CEngineBrowserRef self = shared_from_this();
    const HWND browserWindow = m_popup ? nullptr : m_parent;  // a popup's owner is not its browser window
    Finish(false);
    if (browserWindow && IsWindow(browserWindow)) PostMessageW(browserWindow, WM_CLOSE, 0, 0);
  });
}

void CEngineBrowser::OnFocusChanged(QWidget* old, QWidget* now) {
  QWidget* content = m_closed ? nullptr : win32::WidgetFromHandle(m_content);
  if (!content || !now || !content->isAncestorOf(now)) return;
  if (old && content->isAncestorOf(old)) return;
  m_client->OnGotFocus(shared_from_this());
}

void CEngineBrowser::Finish(bool hostDestroying) {
  if (m_closed) return;
  CEngineBrowserRef self = shared_from_this();
  if (!m_closeRequested) {
    m_closeRequested = true;
    m_client->DoClose(self);
  }
  m_closed = true;
  m_loading = false;
  CancelDownloads();  // what the browser's pages were saving ends with them
  disconnect(qApp, nullptr, this, nullptr);
  if (m_page) m_page->disconnect(this);
  delete m_view.data();
  delete m_page.data();
  BrowsersByWindow().erase(m_content);
  BrowsersByWindow().erase(m_host);
  if (!hostDestroying && IsWindow(m_host)) DestroyWindow(m_host);
  std::shared_ptr<IEngineBrowserClient> client = std::move(m_client);
  client->OnBeforeClose(self);
  LiveBrowsers().erase(m_id);
}

LRESULT CALLBACK CEngineBrowser::HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = BrowsersByWindow().find(hwnd);
  CEngineBrowser* browser = found == BrowsersByWindow().end() ? nullptr : found->second;
  if (browser && message == WM_SIZE && IsWindow(browser->m_content))
    MoveWindow(browser->m_content, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  // The user closes a popup's window: the page may still refuse.
  if (browser && message == WM_CLOSE && browser->m_popup) {
    browser->CloseBrowser(false);
    return 0;
  }
  // The window that holds the browser goes (its parent is destroyed): the browser goes with it.
  if (browser && message == WM_DESTROY) browser->Finish(true);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CEngineBrowser::ContentWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = BrowsersByWindow().find(hwnd);
  CEngineBrowser* browser = found == BrowsersByWindow().end() ? nullptr : found->second;
  if (browser && message == WM_SIZE && browser->m_view)
    browser->m_view->setGeometry(0, 0, LOWORD(lParam), HIWORD(lParam));
  // The keys the page left unhandled come to the view's parent, this window.
  if (browser && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP ||
                  message == WM_CHAR))
    browser->OnKey(message, wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int CContextMenuModel::GetCount() const { return m_menu->actions().size(); }

int CContextMenuModel::IndexOfViewSource() const {
  QAction* viewSource = m_page ? m_page->action(QWebEnginePage::ViewSource) : nullptr;
  return viewSource ? m_menu->actions().indexOf(viewSource) : -1;
}

bool CContextMenuModel::RemoveAt(int index) {
  const QList<QAction*> actions = m_menu->actions();
  if (index < 0 || index >= actions.size()) return false;
  m_menu->removeAction(actions[index]);
  return true;
}

void CContextMenuModel::AddSeparator() { m_menu->addSeparator(); }

void CContextMenuModel::AddItem(int commandId, const std::wstring& label) {
  QAction* action = m_menu->addAction(QString::fromStdWString(label));
  action->setProperty(kMenuCommandProperty, commandId);
}
