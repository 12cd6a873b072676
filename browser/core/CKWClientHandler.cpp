/*
 * Receives the engine's events for one host window's main browser and its popups, and turns them
 * into messages posted to the event target, log lines and window actions. OnAfterCreated stores
 * the main browser and adds popups to m_lstPopups; OnBeforeClose releases them. A process-wide
 * count of stored browsers rises and falls in those same two places, and when it reaches zero the
 * main window gets WM_OP_READY_EXIT. Page functions that scripts post arrive in
 * OnProcessMessageReceived and are dispatched through a table. Script dialogs and downloads pass
 * gates that weigh them against the latest user input, and Ctrl+F in a popup showing a PDF opens
 * the find dialog in m_find.
 */
#include "CKWClientHandler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cwctype>
#include <utility>

#include "BrowserMessages.h"
#include "CEngineBrowser.h"
#include "CTrustedOrigins.h"
#include "ConsoleLog.h"
#include "CoreModule.h"
#include "DownloadFileName.h"
#include "ExportPage.h"
#include "HostMessageTexts.h"
#include "KWBrowserLoader.h"
#include "LiveBrowserRegistry.h"
#include "LogToChannel.h"
#include "MonitorDpi.h"
#include "PageFunctions.h"
#include "ScriptText.h"
#include "engine/EngineRuntime.h"
#include "platform/mfc/file.h"
#include "platform/mfc/gdi.h"
#include "platform/win32/files.h"
#include "platform/win32/message.h"
#include "platform/win32/messagebox.h"
#include "platform/win32/shell_execute.h"
#include "platform/win32/shell_folders.h"
#include "platform/win32/text.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/window.h"

namespace {

// Used on the engine's UI thread only.
int s_processBrowserCount = 0;
// Crash reloads are counted for all handlers of the process together: after five reloads, no
// further crash is reloaded.
int s_crashReloadCount = 0;
constexpr int kCrashReloadLimit = 5;

// Atomic so serials stay distinct whichever thread makes a handler. Pre-increment gives the first
// handler 1, so 0 can mean no handler.
std::atomic<unsigned> s_lastSerial{0};

// A visible overlapped window with caption, system menu, sizing border, minimise and
// maximise boxes, clipping its children and siblings.
constexpr DWORD kPopupWindowStyle = 0x16CF0000;
// Sizes in 96-DPI pixels, scaled in OnBeforePopup.
constexpr int kPopupWidth = 1040;
constexpr int kPopupHeight = 600;
// Context-menu command ids: OnBeforeContextMenu adds kMenuReload, and OnContextMenuCommand carries
// out both.
constexpr int kMenuReload = 26500;
constexpr int kMenuDevTools = 26501;
constexpr wchar_t kDialogCaption[] = L"提示";
constexpr int kKeyF1 = 112;
constexpr int kKeyF11 = 122;
constexpr int kKeyF4 = 115;

// Lets a URL with trailing whitespace, such as "a.pdf ", still count as a PDF.
std::wstring TrimmedRight(std::wstring text) {
  while (!text.empty() && iswspace(text.back())) text.pop_back();
  return text;
}

// Case-sensitive and exact: "a.PDF" and "a.pdf?x=1" do not match.
bool EndsWithPdf(const std::wstring& url) { return url.size() >= 4 && url.compare(url.size() - 4, 4, L".pdf") == 0; }

// False before the application object exists, so the close methods then post their retry, which is
// dropped.
bool OnEngineThread() { return QCoreApplication::instance() && QThread::currentThread() == qApp->thread(); }

// Runs `task` on the engine's UI thread after the current callback has returned.
template <typename Task>
void PostEngineTask(Task task) {
  // A zero-delay timer on the application object runs the task in its thread's event loop. Without
  // an application the task is dropped.
  if (QCoreApplication* app = QCoreApplication::instance()) QTimer::singleShot(0, app, std::move(task));
}

std::wstring Argument(const CKWProcessMessage& message, size_t index) {
  // A missing argument reads as an empty string.
  return index < message.arguments.size() ? message.arguments[index] : std::wstring();
}

const wchar_t* Log(const std::wstring& url) {
  // One buffer per thread: the returned pointer lasts only until the next Log call on that thread,
  // so use it once per statement.
  thread_local std::wstring s_text;
  s_text = kwcore::UrlForLog(url);
  return s_text.c_str();
}

}  // namespace

CKWClientHandler::CKWClientHandler(HWND parent, HWND chromeWnd)
    : m_hParentHandle(parent),
      m_hChromeWnd(chromeWnd),
      m_find([this](HWND hwnd) { return FindPopupByWindow(hwnd); }),
      m_serial(++s_lastSerial) {}

CKWClientHandler::~CKWClientHandler() { LogToChannel(kCoreChannel, L"#%u CloseRequestContext", m_serial); }

int CKWClientHandler::ProcessBrowserCount() { return s_processBrowserCount; }

std::wstring CKWClientHandler::ConsoleLogPathOf(const std::wstring& coreFolder) {
  size_t cut = std::wstring::npos;
  // npos is the largest value, so an ending that is absent never wins the min. Example:
  // "C:\\App\\NewCefEngine\\bin" gives "C:\\App\\Logs\\cef_console.log". With neither ending, the
  // whole folder is kept.
  for (const wchar_t* ending : {L"\\NewCefEngine", L"/NewCefEngine"}) cut = std::min(cut, coreFolder.find(ending));
  return (cut == std::wstring::npos ? coreFolder : coreFolder.substr(0, cut)) + L"\\Logs\\cef_console.log";
}

bool CKWClientHandler::IsMainBrowser(const CEngineBrowserRef& browser) const {
  // Id 0 means no main browser is stored yet, so nothing matches then.
  return browser && m_nMainBrowserId != 0 && browser->GetIdentifier() == m_nMainBrowserId;
}

std::chrono::steady_clock::time_point CKWClientHandler::LastUserInputToTheWindow() const {
  // A default time point is the result when there is no browser.
  std::chrono::steady_clock::time_point last{};
  if (m_pMainBrowser) last = m_pMainBrowser->LastUserInput();
  for (const CEngineBrowserRef& popup : m_lstPopups) last = std::max(last, popup->LastUserInput());
  return last;
}

void CKWClientHandler::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Dropped when there is no event target.
  if (m_hParentHandle) PostMessageW(m_hParentHandle, message, wParam, lParam);
}

void CKWClientHandler::SetCreateParams(const RECT& client, const wchar_t* url, const CefCustomizedSetting* setting) {
  m_rcCreate = client;
  m_strLoadURL = url;
  // Stored only when a setting is given. Without one, OnSetFocus lets navigation take focus.
  if (setting) m_pNavFocusSetting = std::make_unique<bool>(setting->bAllowNavigationFocus);
}

void CKWClientHandler::OnCreateBrowserFailed() { m_bMainClosing = true; }

CEF_LOAD_URL_RESULT CKWClientHandler::LoadPageURL(const wchar_t* url) {
  if (!url) return CEF_LOAD_URL_NULL_URL;
  // Refused until the main browser exists and has a main frame; LoadURL then keeps the URL for
  // LoadFailedURL.
  if (!m_pMainBrowser || !m_pMainBrowser->HasMainFrame()) return CEF_LOAD_URL_NOT_READY;
  // m_strLoadURL is also what a crashed renderer reloads.
  m_strLoadURL = m_strCurrentURL = url;
  m_downloadGate.Open();  // the host asks: what it loads may be saved
  m_pMainBrowser->LoadURL(url);
  LogToChannel(kCoreChannel, L"#%u Load URL : %s", m_serial, Log(url));
  return CEF_LOAD_URL_LOADED;
}

QWebEngineProfile* CKWClientHandler::GetOwnRequestContext() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return kwengine::Profile();
}

void CKWClientHandler::CloseAllPopups(bool force) {
  if (!OnEngineThread()) {
    // The handler must be owned by a shared_ptr. The copy keeps it alive until the posted retry
    // runs on the engine thread.
    std::shared_ptr<CKWClientHandler> self = shared_from_this();
    PostEngineTask([self, force] { self->CloseAllPopups(force); });
    return;
  }
  // The loop runs over a copy, so closing a popup may change m_lstPopups without disturbing it.
  std::list<CEngineBrowserRef> popups = m_lstPopups;
  for (const CEngineBrowserRef& popup : popups)
    if (popup->GetWindowHandle()) popup->CloseBrowser(force);
}

void CKWClientHandler::CloseMainBrowser(bool force) {
  if (!OnEngineThread()) {
    std::shared_ptr<CKWClientHandler> self = shared_from_this();
    PostEngineTask([self, force] { self->CloseMainBrowser(force); });
    return;
  }
  // A copy, so clearing m_pMainBrowser during the close leaves this reference valid.
  if (CEngineBrowserRef browser = m_pMainBrowser)
    if (browser->GetWindowHandle()) browser->CloseBrowser(force);
}

void CKWClientHandler::NotifyMoveOrResize() {
  if (m_pMainBrowser && m_pMainBrowser->GetWindowHandle()) m_pMainBrowser->NotifyMoveOrResizeStarted();
}

bool CKWClientHandler::OnProcessMessageReceived(CKWWebPage* page, const CKWProcessMessage& message) {
  struct CPosted {
    PageFunctionId id;
    void (CKWClientHandler::*run)(const CEngineBrowserRef& browser, int reported, const CKWProcessMessage& message);
  };
  static constexpr CPosted kPosted[] = {
      {PageFunctionId::kOnClickEvent, &CKWClientHandler::OnClickEventMessage},
      {PageFunctionId::kOnWebCallNativeJsCommon, &CKWClientHandler::OnCommonCallMessage},
      {PageFunctionId::kSetOpenTitle, &CKWClientHandler::OnSetOpenTitleMessage},
      {PageFunctionId::kExportHtmlTableToExcel, &CKWClientHandler::OnExportMessage},
  };
  static_assert(kwcore::CoversRoute(kPosted, PageCallRoute::kPostedToHost),
                "the client handler carries out exactly the page functions posted to the host");

  CEngineBrowserRef browser = CEngineBrowser::FromPage(page);
  // Only this handler's popups and its stored main browser are served. Anything else returns
  // false, meaning not handled.
  if (!browser || (!browser->IsPopup() && !IsMainBrowser(browser))) return false;
  const CPageFunction* function = kwcore::FindPageFunction(message.name);
  if (!function) return false;
  // Popups report under the main browser's id. Example: popup 7 of main browser 3 posts with 3, so
  // the host sees a single browser.
  const int reported = browser->IsPopup() ? m_nMainBrowserId : browser->GetIdentifier();
  for (const CPosted& posted : kPosted) {
    if (posted.id != function->id) continue;
    (this->*posted.run)(browser, reported, message);
    return true;
  }
  return false;
}

void CKWClientHandler::OnClickEventMessage(const CEngineBrowserRef&, int reported, const CKWProcessMessage& message) {
  Post(WM_BROWSER_CLICK_EVENT, reported, kwcore::HostText(WM_BROWSER_CLICK_EVENT, Argument(message, 0)));
}

void CKWClientHandler::OnCommonCallMessage(const CEngineBrowserRef&, int reported, const CKWProcessMessage& message) {
  Post(WM_BROWSER_COMMON_CALL, reported, kwcore::HostText(WM_BROWSER_COMMON_CALL, Argument(message, 0)));
}

void CKWClientHandler::OnSetOpenTitleMessage(const CEngineBrowserRef& browser, int, const CKWProcessMessage& message) {
  // Under the sender's own identifier; the next popup takes it over (OnAfterCreated).
  m_mapPopupTitle[browser->GetIdentifier()] = Argument(message, 0);
}

void CKWClientHandler::OnExportMessage(const CEngineBrowserRef&, int reported, const CKWProcessMessage& message) {
  ExportHtmlTableFile(reported, Argument(message, 0), Argument(message, 1));
}

void CKWClientHandler::ExportHtmlTableFile(int browserId, const std::wstring& fileName, const std::wstring& table) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // A fixed path in the core folder: modeCreate truncates it, so each export replaces the last
  // one.
  const std::wstring path = kwcore::CoreFolder() + kwcore::kExportPagePath;
  const std::wstring exportName = kwcore::ExportFileNameOf(fileName);
  // The page text is written as UTF-16LE with a byte-order mark.
  const std::string bytes = kwcore::Utf16LeWithBom(kwcore::ExportPageText(exportName, table));
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return;  // no folder, no access
  try {
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Flush();
    file.Close();
  } catch (CFileException* e) {
    file.Abort();
    e->Delete();
    return;
  }
  Post(WM_BROWSER_EXPORT_DONE, browserId, kwcore::HostText(WM_BROWSER_EXPORT_DONE, exportName));
}

void CKWClientHandler::OnAfterCreated(const CEngineBrowserRef& browser) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // A browser without a window is neither stored nor counted.
  if (!browser->GetWindowHandle()) return;
  if (browser->IsPopup()) {
    LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::OnAfterCreated | [%d : %d] Popup browser created.", m_serial,
                 m_nMainBrowserId, browser->GetIdentifier());
    m_lstPopups.push_back(browser);
    ++s_processBrowserCount;
    // A title the main page set for its next popup moves to the new popup's id, and OnTitleChange
    // then uses it for that popup's window.
    auto title = m_mapPopupTitle.find(m_nMainBrowserId);
    if (title != m_mapPopupTitle.end()) {
      std::wstring text = std::move(title->second);
      m_mapPopupTitle.erase(title);
      m_mapPopupTitle[browser->GetIdentifier()] = std::move(text);
    }
    // The popup icon, as the class icon of the engine's windows.
    HICON icon = kwcore::PopupIcon();
    // The icon is applied only when a widget is found for the window and the icon carries a Qt
    // icon.
    if (QWidget* widget = win32::WidgetFromHandle(browser->GetWindowHandle()); widget && icon && icon->icon)
      widget->setWindowIcon(*icon->icon);
    return;
  }
  // The create failed or a close has begun: the browser is not stored and not counted, and
  // OnBeforeClose balances it through the registry branch.
  if (m_bMainClosing) {
    LogToChannel(
        kCoreChannel,
        L"#%u [FATAL] CefLifeSpanHandler::OnAfterCreated | [%d] Main browser has been closing, ignore create event",
        m_serial, browser->GetIdentifier());
    return;
  }
  // Only the first main browser is stored; later ones are ignored here.
  if (m_pMainBrowser) return;
  m_pMainBrowser = browser;
  m_hMainBrowserWnd = browser->GetWindowHandle();
  m_nMainBrowserId = browser->GetIdentifier();
  // Every stored main browser counts, so that its close balances the count.
  ++s_processBrowserCount;
  m_bMainCounted = true;
  // Without a window or an event target, no WM_BROWSER_CREATED is posted.
  if (!m_hMainBrowserWnd || !m_hParentHandle) return;
  LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::OnAfterCreated | [%d] Main browser created.", m_serial,
               m_nMainBrowserId);
  HWND content = FindWindowExW(m_hMainBrowserWnd, nullptr, CEngineBrowser::kContentWindowClass, nullptr);
  if (!content) {
    LogToChannel(kCoreChannel, L"#%u [FATAL] CefLifeSpanHandler::OnAfterCreated | Could not found WigetWin", m_serial);
    return;
  }
  RECT rect{};
  GetWindowRect(content, &rect);
  POINT topLeft{rect.left, rect.top};
  ScreenToClient(m_hParentHandle, &topLeft);
  // Screen rect to parent client coordinates. Example: content at screen 110,220 to 910,820 with
  // the parent's client origin at 100,200 gives 10,20,810,620. A mismatch with m_rcCreate is only
  // logged; nothing is moved here.
  const RECT inParent{topLeft.x, topLeft.y, topLeft.x + rect.right - rect.left, topLeft.y + rect.bottom - rect.top};
  if (inParent.left != m_rcCreate.left || inParent.top != m_rcCreate.top || inParent.right != m_rcCreate.right ||
      inParent.bottom != m_rcCreate.bottom)
    LogToChannel(kCoreChannel, L"#%u [FATAL] CefLifeSpanHandler::OnAfterCreated | Fixed WidgetWin position.", m_serial);
  Post(WM_BROWSER_CREATED, m_nMainBrowserId, 0);
}

// Records that the main browser is closing, once, and always returns false.
bool CKWClientHandler::DoClose(const CEngineBrowserRef& browser) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (IsMainBrowser(browser)) {
    if (!m_bMainClosing) {
      LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::DoClose | [%d] Main browser is closing.", m_serial,
                   m_nMainBrowserId);
      m_bMainClosing = true;
    }
  } else {
    LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::DoClose | [%d : %d] Popup browser is closing.", m_serial,
                 m_nMainBrowserId, browser->GetIdentifier());
  }
  return false;
}

void CKWClientHandler::OnBeforeClose(const CEngineBrowserRef& browser) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::OnBeforeClose | [%d <== %d]", m_serial, m_nMainBrowserId,
               browser->GetIdentifier());
  if (!browser->IsPopup()) m_bMainClosing = true;
  // A non-popup that was never stored (created while closing) also takes this branch, so the
  // registry count raised in CreateWebClient is lowered for it too.
  if (IsMainBrowser(browser) || (!m_pMainBrowser && !browser->IsPopup())) {
    m_pMainBrowser.reset();
    // The process count falls only for a main browser that OnAfterCreated counted.
    if (m_bMainCounted) {
      m_bMainCounted = false;
      --s_processBrowserCount;
    }
    {
      LiveBrowserRegistry& registry = LiveBrowserRegistry::Instance();
      std::lock_guard<std::mutex> registryLock(registry.m_mutex);
      --registry.m_nLiveCount;
    }
    LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::OnBeforeClose | [%d] Main browser closed.", m_serial,
                 browser->GetIdentifier());
  } else {
    // A popup that never entered the list, because it had no window when created, leaves the count
    // unchanged.
    for (auto it = m_lstPopups.begin(); it != m_lstPopups.end(); ++it) {
      if (*it != browser) continue;
      m_lstPopups.erase(it);
      --s_processBrowserCount;
      LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::OnBeforeClose | [%d : %d] Popup browser closed.", m_serial,
                   m_nMainBrowserId, browser->GetIdentifier());
      break;
    }
    m_mapPopupTitle.erase(browser->GetIdentifier());
    // The find dialog is told its target window is gone.
    m_find.TargetClosed(browser->GetWindowHandle());
  }
  // Per-browser state of the gates and logs is dropped for either kind of browser.
  m_dialogGate.Forget(browser->GetIdentifier());
  m_loadStarted.erase(browser->GetIdentifier());
  m_framesDialogsTold.erase(browser->GetIdentifier());
  // Reached whenever the count is zero after a close, including when nothing was counted.
  if (s_processBrowserCount == 0) PostReadyExitLater();
  LogToChannel(kCoreChannel, L"#%u ========= Global remain browsers count : %d =========", m_serial,
               s_processBrowserCount);
}

void CKWClientHandler::PostReadyExitLater() const {
  // Posted so the current close callback finishes before the exit message is sent.
  PostEngineTask([] {
    // Only a top-level main window hears it: a window inside another belongs to a host
    // that does not end the process.
    HWND main = CKWBrowserLoader::GetInstance()->GetMainWindow();
    if (main && IsWindow(main) && !GetParent(main)) PostMessageW(main, WM_OP_READY_EXIT, 0, 0);
    LogToChannel(kCoreChannel, L"Post WM_OP_READY_EXIT Message");
  });
}

void CKWClientHandler::OnLoadingStateChange(const CEngineBrowserRef& browser, bool isLoading, bool, bool) {
  // Only the end of loading matters.
  if (isLoading) return;
  if (IsMainBrowser(browser)) Post(WM_BROWSER_LOADING_DONE, m_nMainBrowserId, 0);
  if (browser->HasMainFrame()) LogToChannel(kCoreChannel, L"#%u Load End : %s", m_serial, Log(browser->MainFrameURL()));
}

void CKWClientHandler::OnLoadStart(const CEngineBrowserRef& browser) {
  m_loadStarted[browser->GetIdentifier()] = std::chrono::steady_clock::now();
}

void CKWClientHandler::OnLoadEnd(const CEngineBrowserRef& browser, bool mainFrame, int httpStatusCode) {
  // A new document may speak to the user again once the window's row of dialogs allows it; a
  // new document of the window's own page begins a new row, of the boxes shown since its load
  // began (a history entry of the same document, a navigation that brought no document, or
  // one refused, loads nothing).
  if (mainFrame) {
    const auto started = m_loadStarted.find(browser->GetIdentifier());
    // With no recorded start, a default time point is used.
    const auto loadStart = started != m_loadStarted.end() ? started->second : std::chrono::steady_clock::time_point{};
    m_dialogGate.NewDocument(browser->GetIdentifier(), loadStart);
    if (IsMainBrowser(browser)) m_dialogGate.NewRow(loadStart);
    m_framesDialogsTold.erase(browser->GetIdentifier());
  }
  if (IsMainBrowser(browser) && mainFrame) Post(WM_BROWSER_LOAD_END, m_nMainBrowserId, httpStatusCode);
}

void CKWClientHandler::OnLoadError(const CEngineBrowserRef& browser, bool mainFrame, int errorCode,
                                   const std::wstring& errorText, const std::wstring& failedUrl) {
  // Aborted loads are ignored. mailto links with an unknown scheme are ignored too, since
  // OnBeforeBrowse hands them to the desktop.
  if (errorCode == kLoadAborted) return;
  if (errorCode == kLoadUnknownScheme && failedUrl.rfind(L"mailto:", 0) == 0) return;
  if (errorCode == kLoadCertificateRefused) {
    // A refused certificate closes a popup and is reported even for popups, under the main
    // browser's id.
    if (browser->IsPopup() && browser->GetWindowHandle()) browser->CloseBrowser(false);
    Post(WM_BROWSER_LOAD_ERROR_SSL, m_nMainBrowserId, kwcore::HostText(WM_BROWSER_LOAD_ERROR_SSL, failedUrl));
  } else if (IsMainBrowser(browser) && mainFrame) {
    Post(WM_BROWSER_LOAD_ERROR, m_nMainBrowserId, kwcore::HostText(WM_BROWSER_LOAD_ERROR, failedUrl));
  } else {
    // Other errors of popups or subframes are neither posted nor logged.
    return;
  }
  LogToChannel(kCoreChannel, L"#%u Error URL [Code %d | %s] : %s", m_serial, errorCode, errorText.c_str(),
               Log(failedUrl));
}

void CKWClientHandler::OnAddressChange(const CEngineBrowserRef& browser, bool mainFrame, std::wstring url) {
  // Only the main frame of the main browser updates the URL that GetCurrentURL returns.
  if (!IsMainBrowser(browser) || !mainFrame) return;
  LogToChannel(kCoreChannel, L"#%u URL Change: %s", m_serial, Log(url));
  m_strCurrentURL = std::move(url);
}

void CKWClientHandler::OnTitleChange(const CEngineBrowserRef& browser, const std::wstring& title) {
  if (IsMainBrowser(browser)) {
    Post(WM_BROWSER_TITLE_CHANGED, m_nMainBrowserId, kwcore::HostText(WM_BROWSER_TITLE_CHANGED, title));
  } else if (browser->IsPopup() && browser->GetWindowHandle()) {
    auto entry = m_mapPopupTitle.find(browser->GetIdentifier());
    // A popup's window shows the title set through the page function, in preference to the page's
    // own title.
    SetWindowTextW(browser->GetWindowHandle(), entry != m_mapPopupTitle.end() ? entry->second.c_str() : title.c_str());
  }
}

bool CKWClientHandler::OnConsoleMessage(const CEngineBrowserRef&, int, const std::wstring& message,
                                        const std::wstring& source, int line) {
  // Every console message is appended to the log beside the core folder.
  kwcore::AppendConsoleRecord(ConsoleLogPathOf(kwcore::CoreFolder()), kwcore::ConsoleRecord(message, source, line));
  return false;
}

bool CKWClientHandler::OnSetFocus(const CEngineBrowserRef&, EngineFocusSource source) {
  // Focus from the system always gets true. Otherwise the result is true only when the host's
  // setting said navigation may not take focus; with no setting it is false.
  if (source == EngineFocusSource::kSystem) return true;
  return m_pNavFocusSetting && !*m_pNavFocusSetting;
}

void CKWClientHandler::OnGotFocus(const CEngineBrowserRef& browser) {
  HWND host = browser->GetWindowHandle();
  HWND content = host ? FindWindowExW(host, nullptr, CEngineBrowser::kContentWindowClass, nullptr) : nullptr;
  // The content window's handle travels as wParam of a WM_KILLFOCUS posted to the event target.
  if (content && m_hParentHandle) PostMessageW(m_hParentHandle, WM_KILLFOCUS, reinterpret_cast<WPARAM>(content), 0);
}

void CKWClientHandler::OnRenderProcessTerminated(const CEngineBrowserRef& browser, int status) {
  if (!browser->HasMainFrame()) return;
  LogToChannel(kCoreChannel, L"#%u Crash URL : %s,Crash Reason : %d,Crashed Count : %d", m_serial,
               Log(browser->MainFrameURL()), status, s_crashReloadCount);
  if (s_crashReloadCount >= kCrashReloadLimit) {
    LogToChannel(kCoreChannel, L"StopReLoadUrl");
    return;
  }
  // The crashed browser, popup or main, loads the last URL the host asked for, not its current
  // address. The limit is shared by the process.
  browser->LoadURL(m_strLoadURL);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  ++s_crashReloadCount;
}

bool CKWClientHandler::OnBeforePopup(const CEngineBrowserRef& opener, const std::wstring& targetUrl,
                                     const std::wstring& targetFrameName, CPopupWindowInfo& info) {
  // Returning true cancels the popup: a blocked one, an opener without a window, or no event
  // target to own it.
  if (targetUrl == L"about:blank#blocked") return true;
  if (!opener || !opener->GetWindowHandle()) return true;
  if (!m_hParentHandle) return true;
  // A top-level window owned by the event target, sized for the monitor's DPI and centred on
  // the event target.
  const float scale = static_cast<float>(GetCachedMonitorDpi()) / 96.f;
  const int width = static_cast<int>(scale * static_cast<float>(kPopupWidth));
  const int height = static_cast<int>(scale * static_cast<float>(kPopupHeight));
  RECT owner{};
  GetWindowRect(m_hParentHandle, &owner);
  // Example: at 144 DPI the scale is 1.5, giving 1560x900. For an owner at 0,0 to 1920,1080, x is
  // 960-780=180 and y is 540-450=90.
  const int x = owner.left + (owner.right - owner.left) / 2 - width / 2;
  const int y = owner.top + (owner.bottom - owner.top) / 2 - height / 2;
  info.parent = m_hParentHandle;
  info.style = kPopupWindowStyle;
  info.windowName = targetFrameName;
  info.bounds = RECT{x, y, x + width, y + height};
  return false;
}

std::wstring CKWClientHandler::GetDownloadPath(const std::wstring& suggestedName) {
  wchar_t folder[MAX_PATH] = {};
  // The Documents folder is created if missing. On failure the path is empty.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return std::wstring();
  // The page names the file: never a hidden one, a device or a name that hides its extension.
  return std::wstring(folder) + L"\\" + kwcore::SafeDownloadName(suggestedName);
}

void CKWClientHandler::OnBeforeDownload(const CEngineBrowserRef& browser, const std::wstring& suggestedName,
                                        const std::function<void(const std::wstring&, bool)>& proceed) {
  // One download at a time without the user: a page may not raise save dialog after save
  // dialog. Not proceeding, the engine drops it and reports it cancelled.
  switch (m_downloadGate.Ask(CDownloadGate::Clock::now(), LastUserInputToTheWindow())) {
    case CDownloadGate::Verdict::kStartRefusing:
      LogToChannel(kCoreChannel, L"#%u [%d] Downloads of %s refused until the user acts: one went ahead without",
                   m_serial, browser->GetIdentifier(), Log(browser->MainFrameURL()));
      return;
    case CDownloadGate::Verdict::kRefuse: return;
    case CDownloadGate::Verdict::kAllow: break;
  }
  // The user picks the final place in the save dialog.
  proceed(GetDownloadPath(suggestedName), true);
}

void CKWClientHandler::OnDownloadUpdated(const CEngineBrowserRef& browser, const CDownloadState& state) {
  HWND host = browser->GetWindowHandle();
  // Hiding and closing apply only to popups that have a window.
  const bool popup = browser->IsPopup() && host;
  if (state.inProgress) {
    // A popup that only started a download leaves the screen once the user has taken the
    // download; it closes when the download ends.
    if (popup && !EndsWithPdf(TrimmedRight(browser->MainFrameURL())) && IsWindowVisible(host))
      ShowWindow(host, SW_HIDE);
  } else if (state.canceled || state.complete) {
    // However it ended (saved, cancelled in the save dialog, refused, interrupted): never a
    // popup left running out of sight.
    if (popup) browser->CloseBrowser(false);
    Post(WM_BROWSER_DOWNLOAD_STATE, browser->GetIdentifier(), state.complete ? 1 : 0);
  }
}

bool CKWClientHandler::OnKeyEvent(const CEngineBrowserRef& browser, const CEngineKeyEvent& event) {
  // Typing in an editable field, or having no window to relay to, leaves every key to the engine.
  if (event.focusOnEditableField || !m_hChromeWnd) return false;
  const int key = event.windowsKeyCode;
  if (key == VK_ESCAPE) {
    // Escape closes a popup on release; in the main browser it is relayed like any other key.
    if (browser->IsPopup() && browser->GetWindowHandle() && event.type == EngineKeyEventType::kKeyUp) {
      browser->CloseBrowser(false);
      return true;
    }
  } else if (key == 'E' && event.modifiers == (kEventFlagShiftDown | kEventFlagControlDown)) {
    // One press, one window: its release is swallowed too.
    if (event.type == EngineKeyEventType::kRawKeyDown) OpenDevTools(browser);
    return true;
  } else if (key == 'F' && event.modifiers == kEventFlagControlDown && browser->IsPopup()) {
    if (EndsWithPdf(TrimmedRight(browser->MainFrameURL()))) {
      if (HWND host = browser->GetWindowHandle()) {
        // The dialog shown last in the process, this handler's or another's, gets its cancel
        // posted, so it closes after this event.
        if (HWND current = CFindInPage::CurrentFindDialog()) PostMessageW(current, WM_COMMAND, IDCANCEL, 0);
        m_find.ShowFindDialog(host);
      }
      return true;
    }
  }
  // Keys of popups stop here; only the main browser's keys reach the window, which passes them to
  // its parent.
  if (!IsMainBrowser(browser)) return false;
  switch (event.type) {
    case EngineKeyEventType::kKeyUp: PostMessageW(m_hChromeWnd, WM_KEYUP, key, 0); break;
    case EngineKeyEventType::kChar: PostMessageW(m_hChromeWnd, WM_CHAR, key, 0); break;
    default:
      // F1 to F3 and F5 to F11 are the engine's own keys (F5 reloads): swallowed.
      if (key >= kKeyF1 && key <= kKeyF11 && key != kKeyF4) return true;
      PostMessageW(m_hChromeWnd, WM_KEYDOWN, key, 0);
      break;
  }
  // Of the relayed keys, only Backspace is reported handled to the engine.
  return key == VK_BACK;
}

void CKWClientHandler::OnBeforeContextMenu(const CEngineBrowserRef&, int typeFlags, CContextMenuModel& model) {
  // Only page and frame menus change; menus for links, selections or fields are left alone.
  if (!(typeFlags & (kContextMenuTypePage | kContextMenuTypeFrame))) return;
  const int count = model.GetCount();
  // The engine's view-source item goes (the engine lists it wherever it likes).
  model.RemoveAt(model.IndexOfViewSource());
  // The reload item is added only when the menu had items before the removal.
  if (count > 0) {
    model.AddSeparator();
    model.AddItem(kMenuReload, L"刷新");
  }
}

bool CKWClientHandler::OnContextMenuCommand(const CEngineBrowserRef& browser, int commandId) {
  if (commandId == kMenuReload) {
    browser->Reload();
    return true;
  }
  if (commandId == kMenuDevTools) {
    OpenDevTools(browser);
    return true;
  }
  return false;
}

void CKWClientHandler::OpenDevTools(const CEngineBrowserRef& browser) {
  HWND host = browser->GetWindowHandle();
  if (!host) return;
  CPopupWindowInfo info;
  // The DevTools window is owned by the browser's host window at the default position, and uses
  // this handler for its events.
  info.parent = host;
  info.style = kPopupWindowStyle;
  info.windowName = L"DevTools";
  info.bounds = RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  browser->ShowDevTools(info, shared_from_this());
}

bool CKWClientHandler::OnBeforeBrowse(const CEngineBrowserRef&, const std::wstring& url, bool userGesture) {
  if (url.rfind(L"mailto:", 0) == 0) {
    // The desktop's mail program, for a link the user clicked; a script's mail address is
    // refused without a word. The address goes as the page wrote it: percent-encoded.
    if (userGesture) ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
  }
  // Any other scheme the engine does not load itself is refused (and logged) by the page.
  return false;
}

bool CKWClientHandler::OnJSDialog(const CEngineBrowserRef& browser, const std::wstring& originUrl,
                                  EngineJSDialogType type, const std::wstring& message, const std::wstring&,
                                  bool& answer, bool& suppress) {
  // Cleared first, so every early return leaves it in a known state.
  suppress = false;
  HWND host = browser->GetWindowHandle();
  if (!host) return false;
  // Only the page itself speaks to the user: a frame of another origin in it does not.
  if (!FromTheMainFrame(browser, originUrl)) {
    // Logged once per browser until its next main-frame load, when OnLoadEnd clears the entry.
    if (m_framesDialogsTold.insert(browser->GetIdentifier()).second)
      LogToChannel(kCoreChannel, L"#%u Script dialog of a frame of %s suppressed (and all of the page's frames')",
                   m_serial, kwcore::UrlForLog(originUrl).c_str());
    suppress = true;
    return false;
  }
  // The window's own page and its popups ask together.
  switch (m_dialogGate.Ask(browser->GetIdentifier(), CScriptDialogGate::Clock::now(), LastUserInputToTheWindow())) {
    case CScriptDialogGate::Verdict::kStartSuppressing:
      LogToChannel(kCoreChannel, L"#%u [%d] Script dialogs of %s suppressed: %d in a row without the user", m_serial,
                   browser->GetIdentifier(), Log(browser->MainFrameURL()), CScriptDialogGate::kRowLimit);
      [[fallthrough]];
    case CScriptDialogGate::Verdict::kSuppress: suppress = true; return false;
    case CScriptDialogGate::Verdict::kShow: break;
  }
  const std::wstring shown = kwcore::DialogText(message);
  if (type == EngineJSDialogType::kAlert) {
    // The alert is shown here, so suppress tells the engine not to show its own.
    MessageBoxW(host, shown.c_str(), kDialogCaption, MB_OK);
    m_dialogGate.Ended(CScriptDialogGate::Clock::now());
    suppress = true;
    return false;
  }
  if (type == EngineJSDialogType::kConfirm) {
    // Confirm's answer is OK versus Cancel, and true means this handler answered.
    answer = MessageBoxW(host, shown.c_str(), kDialogCaption, MB_OKCANCEL) == IDOK;
    m_dialogGate.Ended(CScriptDialogGate::Clock::now());
    return true;
  }
  return false;  // the engine's own prompt, showing the text cut as well; OnDialogClosed ends it
}

void CKWClientHandler::OnDialogClosed(const CEngineBrowserRef&) { m_dialogGate.Ended(CScriptDialogGate::Clock::now()); }

bool CKWClientHandler::FromTheMainFrame(const CEngineBrowserRef& browser, const std::wstring& originUrl) {
  const QUrl page(QString::fromStdWString(browser->MainFrameURL()));
  const std::wstring pageOrigin = CTrustedOrigins::OriginOf(page);
  // A page without an origin of its own (about:blank written by its opener, a file) cannot
  // tell its frames apart.
  return pageOrigin.empty() || pageOrigin == CTrustedOrigins::OriginOf(QUrl(QString::fromStdWString(originUrl)));
}

CEngineBrowserRef CKWClientHandler::FindPopupByWindow(HWND hwnd) const {
  for (const CEngineBrowserRef& popup : m_lstPopups)
    if (popup->GetWindowHandle() && popup->GetWindowHandle() == hwnd) return popup;
  return nullptr;
}
