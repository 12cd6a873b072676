#include "CEngineBrowser.h"

#include <QApplication>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <map>

#include "CKWWebPage.h"
#include "LogToChannel.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/window.h"

namespace {

constexpr wchar_t kHostWindowClass[] = L"CefBrowserWindow";

// Kept for the process's life: browsers may close while it ends.
std::map<int, CEngineBrowserRef>& LiveBrowsers() {
  static auto* s_browsers = new std::map<int, CEngineBrowserRef>;
  return *s_browsers;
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
  CEngineBrowserRef browser(new CEngineBrowser(parent, std::move(client), url));
  if (!browser->MakeWindows(bounds, std::move(trust))) return false;
  LiveBrowsers()[browser->m_id] = browser;
  // The engine reports a new browser later, never inside the call that asked for it.
  std::weak_ptr<CEngineBrowser> weak = browser;
  QTimer::singleShot(0, browser.get(), [weak] {
    if (CEngineBrowserRef created = weak.lock()) created->ReportCreated();
  });
  return true;
}

CEngineBrowserRef CEngineBrowser::FromPage(const CKWWebPage* page) {
  if (!page) return nullptr;
  auto found = LiveBrowsers().find(page->GetIdentifier());
  return found != LiveBrowsers().end() && found->second->m_page == page ? found->second : nullptr;
}

void CEngineBrowser::CloseAllBrowsers() {
  std::map<int, CEngineBrowserRef> browsers = LiveBrowsers();
  for (auto& [id, browser] : browsers) browser->Finish(false);
}

CEngineBrowser::CEngineBrowser(HWND parent, std::shared_ptr<IEngineBrowserClient> client, const std::wstring& url)
    : m_parent(parent), m_client(std::move(client)), m_createURL(url) {}

CEngineBrowser::~CEngineBrowser() {
  delete m_view.data();
  delete m_page.data();
}

bool CEngineBrowser::MakeWindows(const RECT& bounds, std::shared_ptr<CTrustedOrigins> trust) {
  m_page = CKWWebPage::Create(m_client.get(), std::move(trust));
  if (!m_page) return false;  // the engine does not run
  m_id = m_page->GetIdentifier();
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  m_host = CreateWindowExW(0, kHostWindowClass, nullptr, kHostWindowStyle, bounds.left, bounds.top, width, height,
                           m_parent, nullptr, nullptr, nullptr);
  if (!m_host) return false;
  BrowsersByWindow()[m_host] = this;
  m_content = CreateWindowExW(0, kContentWindowClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, width, height, m_host,
                              nullptr, nullptr, nullptr);
  QWidget* contentWidget = win32::WidgetFromHandle(m_content);
  if (!m_content || !contentWidget) {
    BrowsersByWindow().erase(m_host);  // a browser never made closes nothing
    DestroyWindow(m_host);
    return false;
  }
  BrowsersByWindow()[m_content] = this;
  m_view = new QWebEngineView(contentWidget);
  m_view->setPage(m_page);
  m_view->setGeometry(0, 0, width, height);
  m_view->show();
  ConnectPage();
  return true;
}

void CEngineBrowser::ConnectPage() {
  connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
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
  m_page->TrustHostUrl(QUrl(ToQString(m_createURL)));
  NoteNewLoad();
  m_page->load(QUrl(ToQString(m_createURL)));
}

std::wstring CEngineBrowser::MainFrameURL() const { return m_page ? m_page->url().toString().toStdWString() : std::wstring(); }

void CEngineBrowser::NoteInterruption() {
  if (m_loading) m_interrupted = true;
}

void CEngineBrowser::NoteNewLoad() {
  NoteInterruption();
  m_loading = true;  // from the request on: the engine may report its start later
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
  CEngineBrowserRef self = shared_from_this();
  m_loading = false;
  if (ok) {
    m_client->OnLoadEnd(self, true, 200);
  } else {
    const int code = !m_refusedCertificateURL.isEmpty() ? kLoadCertificateRefused
                     : m_interrupted                   ? kLoadAborted
                                                       : kLoadFailed;
    const QUrl failed = m_refusedCertificateURL.isEmpty() ? m_page->requestedUrl() : m_refusedCertificateURL;
    m_client->OnLoadError(self, true, code, ErrorTextOf(code), failed.toString().toStdWString());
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
    const HWND browserWindow = m_parent;
    Finish(false);
    if (IsWindow(browserWindow)) PostMessageW(browserWindow, WM_CLOSE, 0, 0);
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
  // The window that holds the browser goes (its parent is destroyed): the browser goes with it.
  if (browser && message == WM_DESTROY) browser->Finish(true);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CEngineBrowser::ContentWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = BrowsersByWindow().find(hwnd);
  CEngineBrowser* browser = found == BrowsersByWindow().end() ? nullptr : found->second;
  if (browser && message == WM_SIZE && browser->m_view) browser->m_view->setGeometry(0, 0, LOWORD(lParam), HIWORD(lParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
