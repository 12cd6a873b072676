/*
 * The shell's MDI main frame, shared by orbapp and dealhost; the kind comes from the constructor,
 * by default the running application's. On creation it stores its handle in the global
 * environment, adopts bars made by the environment's window tool factory, sets its style and
 * starts the process cost timer. Its window procedure handles the frame's own messages (layout
 * sizes, style refresh, echo, monitor events, session end) and sends the rest through HookPath,
 * where the hot key manager and the business processor see them before the default.
 * PreTranslateMessage hides popups on Escape and swallows Ctrl+F4.
 */
#include "CMainFrame.h"

#include <cstdarg>
#include <cwchar>

#include "COrbAppApp.h"
#include "CPackager.h"
#include "EnvKit.h"
#include "FrameKit.h"
#include "MiscKit.h"
#include "MonitorKit.h"
#include "MsgMonitorEvent.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "WindowMessages.h"
#include "elementkit/IHotKeyManager.h"

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

namespace {

// A line on the runtime logger "COrbAppApp"; texts from outside arrive as "%s" arguments.
void FrameLine(LPCWSTR format, ...) {
  // vswprintf cuts a longer line to 2047 characters plus the terminator.
  wchar_t text[2048] = {};
  va_list args;
  va_start(args, format);
  vswprintf(text, 2048, format, args);
  va_end(args);
  WriteAppLine(text);
}

// One service of the environment, with a reference of its own for the time of use.
template <class T>
CComPtr<T> EnvService(IUnknown* CGlobalEnv::*member) {
  // Null when there is no environment or its member is not a T; the CComPtr takes a reference of
  // its own for the caller.
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) return nullptr;
  return CComPtr<T>(dynamic_cast<T*>(env->*member));
}

HWND EnvWindow(HWND CGlobalEnv::*member) {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  return env ? env->*member : nullptr;
}

SHELL_KIND KindOfApplication() {
  auto* app = dynamic_cast<COrbAppApp*>(AfxGetApp());
  // When the application object is not a COrbAppApp, the frame acts as orbapp.
  return app ? app->GetKind() : SHELL_ORBAPP;
}

// The largest interval a timer holds, in minutes.
constexpr int kMaxTimerMinutes = 0x7FFFFFFF / 60000;

}  // namespace

CMainFrame::CMainFrame() : CMainFrame(KindOfApplication()) {}

CMainFrame::CMainFrame(SHELL_KIND kind) : m_kind(kind) {
  // dealhost adopts no trade bar, so its trade height starts at 0 and only WM_FRAME_TRADE_HEIGHT
  // changes it.
  if (kind == SHELL_DEALHOST) m_nTradeHeight = 0;
  // An empty region and the border brush, made once before any message arrives.
  m_rgnBorder.CreateRectRgn(0, 0, 0, 0);
  m_brushBorder.CreateSolidBrush(0x0F0F0F);
}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCTW cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  // Lets these three messages through the UI privilege filter, so processes of lower integrity can
  // still post them to the frame.
  for (UINT message :
       {static_cast<UINT>(WM_CLIENT_DOWNFINISH), static_cast<UINT>(WM_QUERYENDSESSION), static_cast<UINT>(WM_CLOSE)})
    ChangeWindowMessageFilterEx(m_hWnd, message, MSGFLT_ALLOW, nullptr);
  SetWindowText(L"Tarn Main Frame");
  // The handle is stored before the bars are made; orbapp also asks the command center to show the
  // logon.
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) {
    env->m_hMainFrameWnd = m_hWnd;
    if (IsOrbApp()) {
      env->PostCommandCenterMessage(WM_OP_LOGON_SHOW, 0, 0);
      WriteAppLine(L"PostCommandCenterMessage( WM_OP_LOGON_SHOW );");
    }
  }
  CreateORBBarControls();

  // A remembered placement swaps the caption for a sizing border; without one the frame starts
  // maximized. dealhost with a placement changes the style without SWP_FRAMECHANGED.
  const bool remembered = HasRememberedPlacement();
  if (IsOrbApp()) ModifyStyle(WS_CAPTION, remembered ? WS_THICKFRAME : WS_MAXIMIZE, SWP_FRAMECHANGED);
  else if (remembered) ModifyStyle(WS_CAPTION, WS_THICKFRAME);
  else ModifyStyle(WS_CAPTION, WS_MAXIMIZE, SWP_FRAMECHANGED);
  ::SetMenu(m_hWnd, nullptr);

  if (IsOrbApp()) {
    m_nOSVersion = GetOsVersionNumber();
    m_nDPI = QZDPI::GetMainMonitorDPI();
    // The scale is rounded to the nearest percent: DPI 120 gives (12000 + 48) / 96 = 125, DPI 144
    // gives 150.
    FrameLine(L"系统版本:%d,主屏缩放比:%d%%", m_nOSVersion, (m_nDPI * 100 + 48) / 96);
  } else {
    m_nOSVersion = MiscKitFuncNamespace::GetSysVersion();
    m_nDPI = QZDPI::GetDPIofMonitorFromWindow(m_hWnd);
  }
  StartCostTimer();
  // dealhost also registers here with the frame center for style refresh.
  if (!IsOrbApp()) {
    if (auto* center = dynamic_cast<CFrameCenter*>(CFrameCenter::GetInstance()))
      center->RegisterMessage(WM_FRAME_STYLE_REFRESH, m_hWnd);
  }
  return 0;
}

// Timer 1039 at the configured minutes; none, or not above 0, leaves it off. An interval
// longer than a timer holds is held at the longest.
void CMainFrame::StartCostTimer() {
  int minutes = 0;
  if (!ProcessCostInfo::CheckCostConfigExist(minutes) || minutes <= 0) return;
  // kMaxTimerMinutes is 2147483647 / 60000 = 35791, and 35791 × 60000 = 2,147,460,000 ms still
  // fits a signed int; a larger count is held there.
  if (minutes > kMaxTimerMinutes) minutes = kMaxTimerMinutes;
  SetTimer(kCostTimer, static_cast<UINT>(minutes) * 60000u);
}

// Null when there is no factory or it makes no bar of this kind; otherwise the bar is reparented
// to the frame and shown.
CWnd* CMainFrame::AdoptBar(int kind) {
  CComPtr<IWindowToolFactory> factory = EnvService<IWindowToolFactory>(&CGlobalEnv::m_pWindowToolFactory);
  CWnd* bar = factory ? factory->CreateBarWnd(kind) : nullptr;
  if (!bar) return nullptr;
  bar->SetParent(this);
  bar->ShowWindow(SW_SHOW);
  return bar;
}

BOOL CMainFrame::CreateORBBarControls() {
  if (!EnvService<IWindowToolFactory>(&CGlobalEnv::m_pWindowToolFactory)) return FALSE;
  struct Bar {
    int kind;
    CWnd** member;
    LPCWSTR begin;
    LPCWSTR end;
  };
  // The tree bar (kind 7) exists only in orbapp, and its failure is not checked, unlike the bars
  // of the loop below.
  if (IsOrbApp()) {
    WriteAppLine(L"CreateORBBarControls begin;");
    WriteAppLine(L"Create CustomTreeBar begin;");
    m_pTreeBar = AdoptBar(7);
    WriteAppLine(L"Create CustomTreeBar end;");
  }
  const Bar orbBars[] = {
      {1, &m_pCaptionBar, L"CreateORBBarControls creat captionbar begin;",
       L"CreateORBBarControls creat captionbar end;"},
      {2, &m_pToolBar, L"CreateORBBarControls creat toolbar begin;", L"CreateORBBarControls creat toolbar end;"},
      {3, &m_pBottomBar, L"CreateORBBarControls creat bottombar begin;", L"CreateORBBarControls creat bottombar end;"},
      {5, &m_pTradeBar, L"CreateORBBarControls creat tradebarwnd begin;",
       L"CreateORBBarControls creat tradebarwnd end;"}};
  // dealhost takes only the caption and bottom bars, hence the count of 2.
  const Bar dealBars[] = {orbBars[0], orbBars[2]};
  const Bar* bars = IsOrbApp() ? orbBars : dealBars;
  const size_t count = IsOrbApp() ? 4 : 2;
  for (size_t i = 0; i < count; ++i) {
    WriteAppLine(bars[i].begin);
    *bars[i].member = AdoptBar(bars[i].kind);
    // The first missing bar ends creation with FALSE; bars made before it stay adopted, later ones
    // are never made.
    if (!*bars[i].member) return FALSE;
    WriteAppLine(bars[i].end);
  }
  if (IsOrbApp()) {
    // m_pCaptionBar is non-null here, since the loop returned FALSE otherwise.
    if (CFrameCenter* center = CFrameCenter::GetInstance()) center->RegisterMessage(3, m_pCaptionBar->m_hWnd);
  }
  return TRUE;
}

BOOL CMainFrame::InitEnvironment() {
  // Without the config operator nothing is set up and FALSE is returned.
  if (!EnvService<CConfigOperator>(&CGlobalEnv::m_pConfigOperator)) return FALSE;
  CWinApp* app = AfxGetApp();
  POSITION position = app->GetFirstDocTemplatePosition();
  // Only the first document template is used: a new document and its child frame, given their
  // initial update.
  if (CDocTemplate* docTemplate = app->GetNextDocTemplate(position)) {
    CDocument* doc = docTemplate->CreateNewDocument();
    CFrameWnd* child = doc ? docTemplate->CreateNewFrame(doc, nullptr) : nullptr;
    if (child) docTemplate->InitialUpdateFrame(child, doc, TRUE);
  }
  UpdateBorderColor();
  // Switches the MFC module state for the rest of the function, before the view manager is looked
  // up.
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  if (CViewManager* view = CViewManager::FromWorkspaceHost(EnvWindow(&CGlobalEnv::m_hWorkspaceHostWnd))) {
    if (CElementContainerWnd* container = view->GetElementContainer())
      container->RegisterWndMessage(WM_FRAME_STYLE_REFRESH, m_hWnd);
  }
  return TRUE;
}

// ---- Messages ----

void CMainFrame::StoreLayoutValue(UINT message, LPARAM value) {
  // A size below 0 would give negative geometry: it counts as 0.
  const int v = value < 0 ? 0 : (value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value));
  // On 64-bit, an lParam of 0x100000000 is held at 0x7FFFFFFF and -5 becomes 0; compact mode takes
  // the same clamped value, so any positive value turns it on.
  switch (message) {
    case WM_FRAME_TOOL_HEIGHT: m_nToolHeight = v; break;
    case WM_FRAME_CAPTION_HEIGHT: m_nCaptionHeight = v; break;
    case WM_FRAME_BOTTOM_HEIGHT: m_nBottomHeight = v; break;
    case WM_FRAME_TRADE_HEIGHT: m_nTradeHeight = v; break;
    case WM_FRAME_COMPACT_MODE: m_bCompactMode = v; break;
    case WM_FRAME_TREE_WIDTH:
      // dealhost ignores the tree width but still recalculates the layout.
      if (IsOrbApp()) m_nTreeWidth = v;
      break;
    default: break;
  }
  // Every message in the layout range recalculates the layout, even one that no case stores.
  RecalcLayout(FALSE);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Non-client painting and notifications are swallowed; WM_NCACTIVATE returns 1 without default
    // handling, so no default caption is drawn on activation changes.
    case WM_NCPAINT:
    case WM_NOTIFY: return 0;
    case WM_NCACTIVATE: return 1;
    case WM_DPICHANGED: OnDpiChangedMessage(wParam, lParam); return CWnd::WindowProc(message, wParam, lParam);
    // lParam carries the sender's window handle, and the echo is posted back to it.
    case WM_FRAME_ECHO:
      ::PostMessageW(reinterpret_cast<HWND>(lParam), WM_FRAME_ECHO, 0, 0);
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_CLIENT_DOWNFINISH:
      // While a modal dialog runs the frame is disabled and the notice is dropped.
      if (!IsWindowEnabled()) return 0;
      CheckUpdatePackageStateByMsg(m_hWnd, wParam, lParam);
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_TRADEBAR_FORWARD:
      if (IsOrbApp() && m_pTradeBar && ::IsWindow(m_pTradeBar->m_hWnd))
        ::PostMessageW(m_pTradeBar->m_hWnd, WM_TRADEBAR_FORWARD, 0, 0);
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_FRAME_STYLE_REFRESH:
      // Only the kind's own refresh code updates the border; any other code goes on through
      // HookPath.
      if (wParam == (IsOrbApp() ? 135u : 136u)) {
        UpdateBorderColor();
        if (!IsOrbApp()) m_bBorderDirty = TRUE;
        return CWnd::WindowProc(message, wParam, lParam);
      }
      return HookPath(message, wParam, lParam);
    case WM_FRAME_MONITOR_EVENT: return OnMonitorEvent(wParam, lParam);
    case WM_PAINT:
      // orbapp paints its border itself, and nothing else sees WM_PAINT.
      if (IsOrbApp()) return PaintBorder();
      return HookPath(message, wParam, lParam);
    case WM_QUERYENDSESSION:
      // EndSessionNow never returns, so only dealhost reaches HookPath here.
      if (IsOrbApp()) EndSessionNow();
      return HookPath(message, wParam, lParam);
    case WM_SHOWWINDOW:
      if (!IsOrbApp()) {
        m_bBorderDirty = TRUE;
        return CWnd::WindowProc(message, wParam, lParam);
      }
      return HookPath(message, wParam, lParam);
    default: break;
  }
  // Messages in the layout range not caught above store their lParam and then go to the default.
  if (message >= WM_FRAME_LAYOUT_FIRST && message <= WM_FRAME_LAYOUT_LAST) {
    StoreLayoutValue(message, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  return HookPath(message, wParam, lParam);
}

LRESULT CMainFrame::HookPath(UINT message, WPARAM wParam, LPARAM lParam) {
  CComPtr<IBusinessProcessor> processor;
  {
    // The environment is held only inside this block, so its reference is released before the
    // processor runs.
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    if (!env || !env->m_pInputHookGate) return CWnd::WindowProc(message, wParam, lParam);
    // 0x100 to 0x10F is the key message range; in orbapp the hot key manager sees these first but
    // cannot stop them.
    if (IsOrbApp() && message >= 0x100 && message <= 0x10F) {
      if (CComPtr<IHotKeyManager> hotKeys = dynamic_cast<IHotKeyManager*>(env->m_pHotKeyManager))
        hotKeys->OnHotKeyMessage(message, wParam, lParam);
    }
    processor = dynamic_cast<IBusinessProcessor*>(env->m_pBusinessProcessor);
  }
  if (processor) {
    BOOL handled = FALSE;
    processor->ProcessMessage(message, wParam, lParam, &handled);
    // A handled message returns 0 and skips the default procedure.
    if (handled) return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The frame's own empty record holder is made and released on every path; the sender's
// holder is resolved by its handle and released when read.
LRESULT CMainFrame::OnMonitorEvent(WPARAM wParam, LPARAM handle) {
  CComPtr<CPackager<_MSG_MONITOR_EVENT>> own(new CPackager<_MSG_MONITOR_EVENT>());
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  // With handle 0 or no environment, nothing is logged or recorded.
  if (handle == 0 || !env) return 0;
  CComPtr<IUnknown> object;
  if (!env->GetObjectByHandle(object, static_cast<UINT>(handle))) return 0;
  CComPtr<CPackager<_MSG_MONITOR_EVENT>> packager(dynamic_cast<CPackager<_MSG_MONITOR_EVENT>*>(object.p));
  if (!packager) return 0;
  const _MSG_MONITOR_EVENT& event = packager->m_data;
  const std::wstring value = CBaseFunc::AtoW(event.strValue);
  const std::wstring key = CBaseFunc::AtoW(event.strKey);
  if (IsOrbApp())
    FrameLine(L"框架层埋点,是否状态埋点:%d,状态key:%ls,埋点值:%ls", event.bState ? 1 : 0, key.c_str(), value.c_str());
  else
    FrameLine(L"DealHost框架层埋点,是否状态埋点:%d,只传一次:%d,状态key:%ls,埋点值:%ls", event.bState ? 1 : 0,
              event.bOnlyOnce ? 1 : 0, key.c_str(), value.c_str());
  // A plain event is counted as statistics by its type; a state event is recorded under its key
  // with the once flag.
  if (!event.bState) RecStatisticsDataFuncType(event.nType, value.c_str());
  else MonitorFuncNamespace::MonitorConfigRecord(event.strKey.c_str(), event.strValue.c_str(), event.bOnlyOnce ? 1 : 0);
  // The references are dropped before the default procedure runs.
  packager.Release();
  object.Release();
  env.Release();
  return CWnd::WindowProc(WM_FRAME_MONITOR_EVENT, wParam, handle);
}

// The user's session ends: records, two seconds, and the process ends without its exit.
void CMainFrame::EndSessionNow() {
  WriteAppLine(L"收到注销消息.");
  RecStatisticsDataFuncType(14, L"注销关闭电脑退出");
  RequestStatisticsDataMode(1, m_hWnd);
  MonitorFuncNamespace::MonitorExit();
  // TerminateProcess then ends the process without destructors or exit handlers, so everything is
  // recorded first.
  MiscKitFuncNamespace::ProcessEndRecord();
  ::Sleep(2000);
  WriteAppLine(L"电脑注销杀掉客户端进程.");
  ::TerminateProcess(::GetCurrentProcess(), 0);
}

bool CMainFrame::TranslateEscape(MSG*) {
  HWND active = ::GetActiveWindow();
  HWND mainFrame = nullptr, aux = nullptr, host = nullptr;
  {
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    if (!env) return false;
    mainFrame = env->m_hMainFrameWnd;
    aux = env->m_hAuxTopWnd;
    host = env->m_hWorkspaceHostWnd;
  }
  // Escape is left alone when no window is active or the active one is the main frame, the
  // auxiliary top window or the workspace host; any other window gets WM_POPUP_ESCAPE, is hidden,
  // and the key is consumed.
  if (!active || active == mainFrame || active == aux || active == host) return false;
  ::SendMessageW(active, WM_POPUP_ESCAPE, 0, 0);
  ::ShowWindow(active, SW_HIDE);
  return true;
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    // In orbapp, an active window that the view manager counts as multi-window gets Escape through
    // the default MDI handling instead.
    if (IsOrbApp()) {
      HWND host = EnvWindow(&CGlobalEnv::m_hWorkspaceHostWnd);
      AFX_MANAGE_STATE(AfxGetAppModuleState());
      CViewManager* view = host ? CViewManager::FromWorkspaceHost(host) : nullptr;
      if (view && view->IsMultiWindowWnd(::GetActiveWindow())) return CMDIFrameWnd::PreTranslateMessage(msg);
    }
    if (TranslateEscape(msg)) return TRUE;
  }
  if (!IsOrbApp()) {
    // dealhost: Alt down moves the focus to the caption bar; F10 key-up is eaten and F10 key-down
    // becomes a plain WM_KEYDOWN, so it is not handled as a system key.
    if (msg->message == WM_SYSKEYDOWN && (::GetKeyState(VK_MENU) & 0x8000) && m_pCaptionBar)
      ::SetFocus(m_pCaptionBar->m_hWnd);
    if (msg->message == WM_SYSKEYUP && msg->wParam == VK_F10) return TRUE;
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F10) msg->message = WM_KEYDOWN;
  }
  // Ctrl+F4 never closes the workspace.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_F4 &&
      (::GetKeyState(VK_CONTROL) & 0x8000))
    return TRUE;
  return CMDIFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CMDIFrameWnd::OnActivate(state, other, minimized);
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) return;
  // The workspace host and the frame are repainted without erasing.
  if (env->m_hWorkspaceHostWnd) ::InvalidateRect(env->m_hWorkspaceHostWnd, nullptr, FALSE);
  Invalidate(FALSE);
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id != kCostTimer) {
    CMDIFrameWnd::OnTimer(id);
    return;
  }
  // orbapp kills the timer first; StartCostTimer reads the configuration again, so a changed or
  // removed interval applies from the next round.
  if (IsOrbApp()) KillTimer(kCostTimer);
  ProcessCostInfo::IsExeCostInfoLegal(::GetCurrentProcessId(), m_hWnd);
  StartCostTimer();
}

void CMainFrame::OnUpdateFrameTitle(BOOL) {
  // Clears the idle title flag so the update is not asked for again; the title stays unchanged
  // when the product info cannot be had.
  m_nIdleFlags &= ~idleTitle;
  CComPtr<IProductInfoDef> info = EnvService<IProductInfoDef>(&CGlobalEnv::m_pProductInfo);
  PRODUCT_INFO product;
  if (info && info->GetProductInfo(product)) SetWindowText(product.strInfo[0].c_str());
}
