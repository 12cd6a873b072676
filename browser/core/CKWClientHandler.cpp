#include "CKWClientHandler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <cstdio>

#include "BrowserMessages.h"
#include "CEngineBrowser.h"
#include "CoreModule.h"
#include "ExportPage.h"
#include "HostMessageTexts.h"
#include "KWBrowserLoader.h"
#include "LiveBrowserRegistry.h"
#include "LogToChannel.h"
#include "MonitorDpi.h"
#include "ScriptText.h"
#include "engine/EngineRuntime.h"
#include "platform/mfc/file.h"
#include "platform/mfc/gdi.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/module.h"
#include "platform/win32/process.h"
#include "platform/win32/thread.h"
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
int s_crashReloadCount = 0;
constexpr int kCrashReloadLimit = 5;

std::atomic<unsigned> s_lastSerial{0};

// A visible overlapped window with caption, system menu, sizing border, minimise and
// maximise boxes, clipping its children and siblings.
constexpr DWORD kPopupWindowStyle = 0x16CF0000;
constexpr int kPopupWidth = 1040;
constexpr int kPopupHeight = 600;
constexpr int kMenuReload = 26500;
constexpr int kMenuDevTools = 26501;
constexpr wchar_t kDialogCaption[] = L"提示";
constexpr int kKeyF1 = 112;
constexpr int kKeyF11 = 122;
constexpr int kKeyF4 = 115;

// The find dialog shown last in the process, and the keyboard hook that serves it (engine's
// UI thread only).
HWND s_findDialog = nullptr;
HHOOK s_findHook = nullptr;

std::wstring TrimmedRight(std::wstring text) {
  while (!text.empty() && iswspace(text.back())) text.pop_back();
  return text;
}

bool EndsWithPdf(const std::wstring& url) { return url.size() >= 4 && url.compare(url.size() - 4, 4, L".pdf") == 0; }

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
    : m_hParentHandle(parent), m_hChromeWnd(chromeWnd), m_serial(++s_lastSerial) {
  m_uFindMsg = RegisterWindowMessageW(FINDMSGSTRINGW);
  m_hHiddenWnd = CreateHiddenHostWindow();
}

CKWClientHandler::~CKWClientHandler() {
  // The find dialog and the hidden window go with their handler, which their procedures
  // find no longer: no notification reaches a freed handler.
  if (m_hFindDialog && IsWindow(m_hFindDialog)) {
    SetUserDataPtr(m_hFindDialog, nullptr);
    if (m_pfnFindDlgProc) SetWindowLongPtrW(m_hFindDialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnFindDlgProc));
    if (s_findDialog == m_hFindDialog) s_findDialog = nullptr;
    if (s_findHook && UnhookWindowsHookEx(s_findHook)) s_findHook = nullptr;
    DestroyWindow(m_hFindDialog);
  }
  if (m_hHiddenWnd && IsWindow(m_hHiddenWnd)) {
    SetUserDataPtr(m_hHiddenWnd, nullptr);
    DestroyWindow(m_hHiddenWnd);
  }
  LogToChannel(kCoreChannel, L"#%u CloseRequestContext", m_serial);
}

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
  if (browser->IsPopup()) {
    LogToChannel(kCoreChannel, L"#%u CefLifeSpanHandler::OnAfterCreated | [%d : %d] Popup browser created.", m_serial,
                 m_nMainBrowserId, browser->GetIdentifier());
    m_lstPopups.push_back(browser);
    ++s_processBrowserCount;
    auto title = m_mapPopupTitle.find(m_nMainBrowserId);
    if (title != m_mapPopupTitle.end()) {
      std::wstring text = std::move(title->second);
      m_mapPopupTitle.erase(title);
      m_mapPopupTitle[browser->GetIdentifier()] = std::move(text);
    }
    // The popup icon, as the class icon of the engine's windows.
    HICON icon = kwcore::PopupIcon();
    if (QWidget* widget = win32::WidgetFromHandle(browser->GetWindowHandle()); widget && icon && icon->icon)
      widget->setWindowIcon(*icon->icon);
    return;
  }
  if (m_bMainClosing) {
    LogToChannel(
        kCoreChannel,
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
  if (browser->HasMainFrame()) LogToChannel(kCoreChannel, L"#%u Load End : %s", m_serial, Log(browser->MainFrameURL()));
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

bool CKWClientHandler::OnBeforePopup(const CEngineBrowserRef& opener, const std::wstring& targetUrl,
                                     const std::wstring& targetFrameName, CPopupWindowInfo& info) {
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
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return std::wstring();
  const size_t slash = suggestedName.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? suggestedName : suggestedName.substr(slash + 1);
  if (name == L"." || name == L"..") name.clear();
  return std::wstring(folder) + L"\\" + name;
}

void CKWClientHandler::OnBeforeDownload(const CEngineBrowserRef& browser, const std::wstring& suggestedName,
                                        const std::function<void(const std::wstring&, bool)>& proceed) {
  // The user picks the final place in the save dialog.
  proceed(GetDownloadPath(suggestedName), true);
  // A popup that only started a download leaves the screen; it closes when the download ends.
  HWND host = browser->GetWindowHandle();
  if (!EndsWithPdf(TrimmedRight(browser->MainFrameURL())) && browser->IsPopup() && host && IsWindowVisible(host))
    ShowWindow(host, SW_HIDE);
}

void CKWClientHandler::OnDownloadUpdated(const CEngineBrowserRef& browser, const CDownloadState& state) {
  if (state.canceled) {
    Post(WM_BROWSER_DOWNLOAD_STATE, browser->GetIdentifier(), 0);
  } else if (state.complete) {
    if (browser->IsPopup() && browser->GetWindowHandle()) browser->CloseBrowser(false);
    Post(WM_BROWSER_DOWNLOAD_STATE, browser->GetIdentifier(), 1);
  }
}

bool CKWClientHandler::OnKeyEvent(const CEngineBrowserRef& browser, const CEngineKeyEvent& event) {
  if (event.focusOnEditableField || !m_hChromeWnd) return false;
  const int key = event.windowsKeyCode;
  if (key == VK_ESCAPE) {
    if (browser->IsPopup() && browser->GetWindowHandle() && event.type == EngineKeyEventType::kKeyUp) {
      browser->CloseBrowser(false);
      return true;
    }
  } else if (key == 'E' && event.modifiers == (kEventFlagShiftDown | kEventFlagControlDown)) {
    OpenDevTools(browser);
    return true;
  } else if (key == 'F' && event.modifiers == kEventFlagControlDown && browser->IsPopup()) {
    if (EndsWithPdf(TrimmedRight(browser->MainFrameURL()))) {
      if (HWND host = browser->GetWindowHandle()) {
        if (HWND current = CurrentFindDialog()) PostMessageW(current, WM_COMMAND, IDCANCEL, 0);
        ShowFindDialog(host);
      }
      return true;
    }
  }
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
  return key == VK_BACK;
}

void CKWClientHandler::OnBeforeContextMenu(const CEngineBrowserRef&, int typeFlags, CContextMenuModel& model) {
  if (!(typeFlags & (kContextMenuTypePage | kContextMenuTypeFrame))) return;
  const int count = model.GetCount();
  // The engine's view-source item goes (the engine lists it wherever it likes).
  model.RemoveAt(model.IndexOfViewSource());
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
  info.parent = host;
  info.style = kPopupWindowStyle;
  info.windowName = L"DevTools";
  info.bounds = RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  browser->ShowDevTools(info, shared_from_this());
}

bool CKWClientHandler::OnBeforeBrowse(const CEngineBrowserRef&, const std::wstring& url) {
  if (url.rfind(L"mailto:", 0) != 0) return false;
  // The desktop's mail program; only mail addresses go there, never a shell.
  ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return true;
}

bool CKWClientHandler::OnJSDialog(const CEngineBrowserRef& browser, const std::wstring&, EngineJSDialogType type,
                                  const std::wstring& message, const std::wstring&, bool& answer, bool& suppress) {
  suppress = false;
  HWND host = browser->GetWindowHandle();
  if (!host) return false;
  if (type == EngineJSDialogType::kAlert) {
    MessageBoxW(host, message.c_str(), kDialogCaption, MB_OK);
    suppress = true;
    return false;
  }
  if (type == EngineJSDialogType::kConfirm) {
    answer = MessageBoxW(host, message.c_str(), kDialogCaption, MB_OKCANCEL) == IDOK;
    return true;
  }
  return false;
}

HWND CKWClientHandler::CurrentFindDialog() { return s_findDialog; }

void CKWClientHandler::SetUserDataPtr(HWND hwnd, void* pointer) {
  SetLastError(0);
  const LONG_PTR previous = SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pointer));
  if (previous == 0 && GetLastError() != 0)
    LogToChannel(kCoreChannel, L"[Faild] SetUserDataPtr[%d] ", static_cast<int>(previous));
}

HWND CKWClientHandler::CreateHiddenHostWindow() {
  const std::wstring className =
      L"KWBrowserWindowHide" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetCurrentThreadId());
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = 0x0002 | 0x0001;  // CS_HREDRAW | CS_VREDRAW
  wc.lpfnWndProc = HiddenWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = className.c_str();
  constexpr DWORD kClassExists = 1410;  // ERROR_CLASS_ALREADY_EXISTS: made by an earlier handler of the thread
  if (!RegisterClassExW(&wc) && GetLastError() != kClassExists) {
    LogToChannel(kCoreChannel, L"[Faild] RegisterClassEx");
    return nullptr;
  }
  HWND hwnd = CreateWindowExW(WS_EX_NOACTIVATE, className.c_str(), L"KWBrowserWindowHide",
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (hwnd) ShowWindow(hwnd, SW_HIDE);
  return hwnd;
}

void CKWClientHandler::PlaceFindDialog(const RECT& target) {
  s_findDialog = m_hFindDialog;
  ShowWindow(m_hFindDialog, SW_SHOW);
  SetFocus(m_hFindDialog);
  SetWindowPos(m_hFindDialog, HWND_TOPMOST, target.left + 20, target.top + (target.bottom - target.top) / 4, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
}

void CKWClientHandler::ShowFindDialog(HWND target) {
  m_hFindTarget = target;
  RECT rect{};
  GetWindowRect(target, &rect);
  if (m_hFindDialog) {
    PlaceFindDialog(rect);
    return;
  }
  m_findReplace = FINDREPLACEW{};
  m_findReplace.lStructSize = sizeof m_findReplace;
  m_findReplace.hwndOwner = m_hHiddenWnd;
  m_findReplace.lpstrFindWhat = m_szFindWhat;  // keeps the text of an earlier dialog
  // The window layer's dialog counts the buffer in characters.
  m_findReplace.wFindWhatLen = static_cast<WORD>(std::size(m_szFindWhat));
  m_findReplace.Flags = FR_DOWN | FR_HIDEWHOLEWORD;
  m_hFindDialog = FindTextW(&m_findReplace);
  if (!m_hFindDialog) return;  // a later Ctrl+F tries again
  PlaceFindDialog(rect);
  s_findHook = SetWindowsHookExW(WH_GETMESSAGE, FindDialogHookProc, nullptr, GetCurrentThreadId());
  LogToChannel(kCoreChannel, L"SetWindowsHookEx");
  s_findDialog = m_hFindDialog;
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hFindDialog, GWLP_WNDPROC));
  m_pfnFindDlgProc = nullptr;
  if (previous && SetWindowLongPtrW(m_hFindDialog, GWLP_WNDPROC,
                                    reinterpret_cast<LONG_PTR>(&CKWClientHandler::FindDialogSubclassProc)))
    m_pfnFindDlgProc = previous;
  SetUserDataPtr(m_hFindDialog, this);
  SetUserDataPtr(m_hHiddenWnd, this);
}

LRESULT CALLBACK CKWClientHandler::FindDialogHookProc(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (s_findDialog && GetActiveWindow() == s_findDialog && code >= 0 && msg && msg->message == WM_KEYDOWN) {
    if (msg->wParam == VK_RETURN) {
      PostMessageW(s_findDialog, WM_COMMAND, IDOK, 0);
    } else if (msg->wParam == VK_ESCAPE) {
      LogToChannel(kCoreChannel, L"VK_ESCAPE Close FindWindow");
      PostMessageW(s_findDialog, WM_COMMAND, IDCANCEL, 0);
    }
    if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) {
      msg->message = WM_NULL;
      return 1;
    }
  }
  return CallNextHookEx(s_findHook, code, wParam, lParam);
}

LRESULT CALLBACK CKWClientHandler::HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* handler = reinterpret_cast<CKWClientHandler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (handler && message == handler->m_uFindMsg) {
    handler->OnFindReplace();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CKWClientHandler::FindDialogSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* handler = reinterpret_cast<CKWClientHandler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The handler restores the dialog's procedure before it lets go of it.
  if (!handler) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == handler->m_uFindMsg) {
    handler->OnFindReplace();
    return 0;
  }
  const WNDPROC previous = handler->m_pfnFindDlgProc;
  if (message == WM_NCDESTROY) {
    SetUserDataPtr(hwnd, nullptr);
    if (s_findDialog == hwnd) {
      s_findDialog = nullptr;
      SetFocus(handler->m_hFindTarget);
    }
    handler->m_hFindDialog = nullptr;
    if (s_findHook) {
      if (UnhookWindowsHookEx(s_findHook)) {
        s_findHook = nullptr;
        LogToChannel(kCoreChannel, L"UnhookWindowsHookEx");
      } else {
        LogToChannel(kCoreChannel, L"UnhookWindowsHookEx Error Code = [%d] ", static_cast<int>(GetLastError()));
      }
    }
  } else if (message == WM_COMMAND && lParam == reinterpret_cast<LPARAM>(&handler->m_findReplace)) {
    handler->OnFindReplace();
  }
  return previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                  : DefWindowProcW(hwnd, message, wParam, lParam);
}

CEngineBrowserRef CKWClientHandler::FindPopupByWindow(HWND hwnd) const {
  for (const CEngineBrowserRef& popup : m_lstPopups)
    if (popup->GetWindowHandle() && popup->GetWindowHandle() == hwnd) return popup;
  return nullptr;
}

void CKWClientHandler::OnFindReplace() {
  CEngineBrowserRef target = FindPopupByWindow(m_hFindTarget);
  if (!target) return;
  const DWORD flags = m_findReplace.Flags;
  if (flags & FR_DIALOGTERM) {
    target->StopFinding(true);
    m_strLastFind.clear();
    m_bFindNext = false;
    return;
  }
  if (!(flags & FR_FINDNEXT)) return;
  const bool matchCase = (flags & FR_MATCHCASE) != 0;
  const std::wstring text(m_szFindWhat, wcsnlen(m_szFindWhat, std::size(m_szFindWhat)));
  if (matchCase != m_bLastMatchCase || text != m_strLastFind) {
    if (!text.empty()) {
      target->StopFinding(true);
      m_bFindNext = false;
    }
    m_bLastMatchCase = matchCase;
    m_strLastFind = text;
  }
  target->Find(text, (flags & FR_DOWN) != 0, matchCase, m_bFindNext);
  m_bFindNext = true;
}
