#include "CKWClientHandler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

#include "BrowserMessages.h"
#include "CEngineBrowser.h"
#include "CoreModule.h"
#include "ExportPage.h"
#include "HostMessageTexts.h"
#include "KWBrowserLoader.h"
#include "LiveBrowserRegistry.h"
#include "LogToChannel.h"
#include "ScriptText.h"
#include "engine/EngineRuntime.h"
#include "platform/mfc/file.h"
#include "platform/win32/files.h"
#include "platform/win32/message.h"
#include "platform/win32/text.h"
#include "platform/win32/window.h"

namespace {

// Used on the engine's UI thread only.
int s_processBrowserCount = 0;
int s_crashReloadCount = 0;
constexpr int kCrashReloadLimit = 5;

std::atomic<unsigned> s_lastSerial{0};

bool OnEngineThread() { return QCoreApplication::instance() && QThread::currentThread() == qApp->thread(); }

// Runs `task` on the engine's UI thread after the current callback has returned.
template <typename Task>
void PostEngineTask(Task task) {
  if (QCoreApplication* app = QCoreApplication::instance()) QTimer::singleShot(0, app, std::move(task));
}

std::wstring Argument(const CKWProcessMessage& message, size_t index) {
  return index < message.arguments.size() ? message.arguments[index] : std::wstring();
}

const wchar_t* Log(const std::wstring& url) {
  thread_local std::wstring s_text;
  s_text = kwcore::UrlForLog(url);
  return s_text.c_str();
}

}  // namespace

CKWClientHandler::CKWClientHandler(HWND parent, HWND chromeWnd)
    : m_hParentHandle(parent), m_hChromeWnd(chromeWnd), m_serial(++s_lastSerial) {}

CKWClientHandler::~CKWClientHandler() { LogToChannel(kCoreChannel, L"#%u CloseRequestContext", m_serial); }

int CKWClientHandler::ProcessBrowserCount() { return s_processBrowserCount; }

std::wstring CKWClientHandler::ConsoleLogPathOf(const std::wstring& coreFolder) {
  size_t cut = std::wstring::npos;
  for (const wchar_t* ending : {L"\\NewCefEngine", L"/NewCefEngine"}) cut = std::min(cut, coreFolder.find(ending));
  return (cut == std::wstring::npos ? coreFolder : coreFolder.substr(0, cut)) + L"\\Logs\\cef_console.log";
}

bool CKWClientHandler::IsMainBrowser(const CEngineBrowserRef& browser) const {
  return browser && m_nMainBrowserId != 0 && browser->GetIdentifier() == m_nMainBrowserId;
}

void CKWClientHandler::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (m_hParentHandle) PostMessageW(m_hParentHandle, message, wParam, lParam);
}

CEF_LOAD_URL_RESULT CKWClientHandler::LoadPageURL(const wchar_t* url) {
  if (!url) return CEF_LOAD_URL_NULL_URL;
  if (!m_pMainBrowser || !m_pMainBrowser->HasMainFrame()) return CEF_LOAD_URL_NOT_READY;
  m_strLoadURL = m_strCurrentURL = url;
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
    std::shared_ptr<CKWClientHandler> self = shared_from_this();
    PostEngineTask([self, force] { self->CloseAllPopups(force); });
    return;
  }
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
  if (CEngineBrowserRef browser = m_pMainBrowser)
    if (browser->GetWindowHandle()) browser->CloseBrowser(force);
}

void CKWClientHandler::NotifyMoveOrResize() {
  if (m_pMainBrowser && m_pMainBrowser->GetWindowHandle()) m_pMainBrowser->NotifyMoveOrResizeStarted();
}

bool CKWClientHandler::OnProcessMessageReceived(CKWWebPage* page, const CKWProcessMessage& message) {
  CEngineBrowserRef browser = CEngineBrowser::FromPage(page);
  if (!browser || (!browser->IsPopup() && !IsMainBrowser(browser))) return false;
  if (message.name.empty()) return false;
  const int reported = browser->IsPopup() ? m_nMainBrowserId : browser->GetIdentifier();
  if (message.name == L"OnClickEvent") {
    Post(WM_BROWSER_CLICK_EVENT, reported, kwcore::HostText(WM_BROWSER_CLICK_EVENT, Argument(message, 0)));
    return true;
  }
  if (message.name == L"OnWebCallNativeJsCommon") {
    Post(WM_BROWSER_COMMON_CALL, reported, kwcore::HostText(WM_BROWSER_COMMON_CALL, Argument(message, 0)));
    return true;
  }
  if (message.name == L"SetOpenTitle") {
    m_mapPopupTitle[browser->GetIdentifier()] = Argument(message, 0);
    return true;
  }
  if (message.name == L"ExportHtmlTableToExcel") {
    ExportHtmlTableFile(reported, Argument(message, 0), Argument(message, 1));
    return true;
  }
  return false;
}

void CKWClientHandler::ExportHtmlTableFile(int browserId, const std::wstring& fileName, const std::wstring& table) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const std::wstring path = kwcore::CoreFolder() + kwcore::kExportPagePath;
  const std::wstring exportName = kwcore::ExportFileNameOf(fileName);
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
  if (!browser->GetWindowHandle()) return;
  if (m_bMainClosing) {
    LogToChannel(kCoreChannel,
                 L"#%u [FATAL] CefLifeSpanHandler::OnAfterCreated | [%d] Main browser has been closing, ignore create event",
                 m_serial, browser->GetIdentifier());
    return;
  }
  if (m_pMainBrowser) return;
  m_pMainBrowser = browser;
  m_hMainBrowserWnd = browser->GetWindowHandle();
  m_nMainBrowserId = browser->GetIdentifier();
  // Every stored main browser counts, so that its close balances the count.
  ++s_processBrowserCount;
  m_bMainCounted = true;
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
  const RECT inParent{topLeft.x, topLeft.y, topLeft.x + rect.right - rect.left, topLeft.y + rect.bottom - rect.top};
  if (inParent.left != m_rcCreate.left || inParent.top != m_rcCreate.top || inParent.right != m_rcCreate.right ||
      inParent.bottom != m_rcCreate.bottom)
    LogToChannel(kCoreChannel, L"#%u [FATAL] CefLifeSpanHandler::OnAfterCreated | Fixed WidgetWin position.", m_serial);
  Post(WM_BROWSER_CREATED, m_nMainBrowserId, 0);
}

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
  if (IsMainBrowser(browser) || (!m_pMainBrowser && !browser->IsPopup())) {
    m_pMainBrowser.reset();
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
    for (auto it = m_lstPopups.begin(); it != m_lstPopups.end(); ++it) {
      if (*it != browser) continue;
      m_lstPopups.erase(it);
      --s_processBrowserCount;
      LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::OnBeforeClose | [%d : %d] Popup browser closed.", m_serial,
                   m_nMainBrowserId, browser->GetIdentifier());
      break;
    }
    m_mapPopupTitle.erase(browser->GetIdentifier());
  }
  if (s_processBrowserCount == 0) PostReadyExitLater();
  LogToChannel(kCoreChannel, L"#%u ========= Global remain browsers count : %d =========", m_serial,
               s_processBrowserCount);
}

void CKWClientHandler::PostReadyExitLater() const {
  PostEngineTask([] {
    // Only a top-level main window hears it: a window inside another belongs to a host
    // that does not end the process.
    HWND main = CKWBrowserLoader::GetInstance()->GetMainWindow();
    if (main && IsWindow(main) && !GetParent(main)) PostMessageW(main, WM_OP_READY_EXIT, 0, 0);
    LogToChannel(kCoreChannel, L"Post WM_OP_READY_EXIT Message");
  });
}

void CKWClientHandler::OnLoadingStateChange(const CEngineBrowserRef& browser, bool isLoading, bool, bool) {
  if (isLoading) return;
  if (IsMainBrowser(browser)) Post(WM_BROWSER_LOADING_DONE, m_nMainBrowserId, 0);
  if (browser->HasMainFrame())
    LogToChannel(kCoreChannel, L"#%u Load End : %s", m_serial, Log(browser->MainFrameURL()));
}

void CKWClientHandler::OnLoadStart(const CEngineBrowserRef&) {}

void CKWClientHandler::OnLoadEnd(const CEngineBrowserRef& browser, bool mainFrame, int httpStatusCode) {
  if (IsMainBrowser(browser) && mainFrame) Post(WM_BROWSER_LOAD_END, m_nMainBrowserId, httpStatusCode);
}

void CKWClientHandler::OnLoadError(const CEngineBrowserRef& browser, bool mainFrame, int errorCode,
                                   const std::wstring& errorText, const std::wstring& failedUrl) {
  if (errorCode == kLoadAborted) return;
  if (errorCode == kLoadUnknownScheme && failedUrl.rfind(L"mailto:", 0) == 0) return;
  if (errorCode == kLoadCertificateRefused) {
    if (browser->IsPopup() && browser->GetWindowHandle()) browser->CloseBrowser(false);
    Post(WM_BROWSER_LOAD_ERROR_SSL, m_nMainBrowserId, kwcore::HostText(WM_BROWSER_LOAD_ERROR_SSL, failedUrl));
  } else if (IsMainBrowser(browser) && mainFrame) {
    Post(WM_BROWSER_LOAD_ERROR, m_nMainBrowserId, kwcore::HostText(WM_BROWSER_LOAD_ERROR, failedUrl));
  } else {
    return;
  }
  LogToChannel(kCoreChannel, L"#%u Error URL [Code %d | %s] : %s", m_serial, errorCode, errorText.c_str(),
               Log(failedUrl));
}

void CKWClientHandler::OnAddressChange(const CEngineBrowserRef& browser, bool mainFrame, const std::wstring& url) {
  if (!IsMainBrowser(browser) || !mainFrame) return;
  m_strCurrentURL = url;
  LogToChannel(kCoreChannel, L"#%u URL Change: %s", m_serial, Log(url));
}

void CKWClientHandler::OnTitleChange(const CEngineBrowserRef& browser, const std::wstring& title) {
  if (IsMainBrowser(browser)) {
    Post(WM_BROWSER_TITLE_CHANGED, m_nMainBrowserId, kwcore::HostText(WM_BROWSER_TITLE_CHANGED, title));
  } else if (browser->IsPopup() && browser->GetWindowHandle()) {
    auto entry = m_mapPopupTitle.find(browser->GetIdentifier());
    SetWindowTextW(browser->GetWindowHandle(), entry != m_mapPopupTitle.end() ? entry->second.c_str() : title.c_str());
  }
}

bool CKWClientHandler::OnConsoleMessage(const CEngineBrowserRef&, int, const std::wstring& message,
                                        const std::wstring& source, int line) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  FILE* file = _wfopen(ConsoleLogPathOf(kwcore::CoreFolder()).c_str(), L"a");
  if (!file) return false;
  const std::string record = "Message: " + win32::WideToUtf8(message) + "\rSource: " + win32::WideToUtf8(source) +
                             "\rLine: " + std::to_string(line) + "\r-----------------------\r";
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);
  return false;
}

bool CKWClientHandler::OnSetFocus(const CEngineBrowserRef&, EngineFocusSource source) {
  if (source == EngineFocusSource::kSystem) return true;
  return m_pNavFocusSetting && !*m_pNavFocusSetting;
}

void CKWClientHandler::OnGotFocus(const CEngineBrowserRef& browser) {
  HWND host = browser->GetWindowHandle();
  HWND content = host ? FindWindowExW(host, nullptr, CEngineBrowser::kContentWindowClass, nullptr) : nullptr;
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
  browser->LoadURL(m_strLoadURL);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  ++s_crashReloadCount;
}
