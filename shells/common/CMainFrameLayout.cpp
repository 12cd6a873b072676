// The main frame's geometry: its thin non-client border, the placement of bars and MDI
// client (ComputeFrameLayout), DPI changes, minimum and maximised sizes, the border colour and
// its painting, and the remembered position (orbapp, MiscKit's WINDOW_POS) or size (dealhost,
// tradeConfig//AppChoiceConfig.ini).
#include <string>

#include "CMainFrame.h"
#include "EnvKit.h"
#include "MiscKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "elementkit/IHotKeyManager.h"

// This flag is static, so one flag serves every frame in the process. Only the first orbapp erase
// with a device context draws; every later erase only returns TRUE.
bool CMainFrame::s_bFirstEraseDone = false;

namespace {

// MONITORINFO::dwFlags of the primary monitor.
constexpr DWORD kPrimaryMonitor = 1;
constexpr wchar_t kSizeFile[] = L"tradeConfig//AppChoiceConfig.ini";
constexpr wchar_t kSizeSection[] = L"TradeAppFrameSize";

// Writes the decimal text of the value, so 1280 becomes "1280". Writing 0 is how a size is
// forgotten, because ReadRememberedPlacement ignores values that are not positive.
void WriteSizeKey(LPCWSTR key, int value) {
  ::WritePrivateProfileStringW(kSizeSection, key, std::to_wstring(value).c_str(), kSizeFile);
}

}  // namespace

// ---- Non-client border and layout ----

void CMainFrame::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  // The proposed client rectangle is replaced by the window rectangle shrunk by the side and top
  // borders, and the base handler is not called. No default caption or frame area is kept, and
  // calcValidRects is ignored.
  params->rgrc[0] = FrameClientFromWindow(params->rgrc[0], m_nSideBorder, m_nTopBorder);
}

// Gathers everything ComputeFrameLayout needs. Monitor data is gathered only when the frame is
// maximised; otherwise, or when the monitor query fails, bHasMonitor stays false.
FRAME_LAYOUT_INPUT CMainFrame::LayoutInput() {
  FRAME_LAYOUT_INPUT in;
  in.kind = m_kind;
  GetWindowRect(&in.rcWindow);
  in.bMaximized = ::IsZoomed(m_hWnd) != FALSE;
  if (in.bMaximized) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
        monitor && ::GetMonitorInfoW(monitor, &info)) {
      in.bHasMonitor = true;
      in.monitor.rcMonitor = info.rcMonitor;
      in.monitor.rcWork = info.rcWork;
      in.monitor.bPrimary = (info.dwFlags & kPrimaryMonitor) != 0;
    }
  }
  in.nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  in.nDPI = m_nDPI;
  in.nCaptionHeight = m_nCaptionHeight;
  in.nToolHeight = m_nToolHeight;
  in.nBottomHeight = m_nBottomHeight;
  in.nTradeHeight = m_nTradeHeight;
  // Only orbapp's tree width counts; dealhost's stored value never reaches the layout.
  in.nTreeWidth = IsOrbApp() ? m_nTreeWidth : 0;
  in.bCompactMode = m_bCompactMode != 0;
  in.nSideBorder = m_nSideBorder;
  in.nTopBorder = m_nTopBorder;
  in.nInnerBorder = m_nInnerBorder;
  // The OS version is asked for once, with -1 meaning not yet asked. orbapp and dealhost get it
  // from different sources.
  if (m_nOSVersion == -1) m_nOSVersion = IsOrbApp() ? GetOsVersionNumber() : MiscKitFuncNamespace::GetSysVersion();
  in.nOSVersion = m_nOSVersion;
  return in;
}

// The notify flag is ignored. The re-entry guard matters because SetWindowPos with
// SWP_FRAMECHANGED sends WM_NCCALCSIZE and WM_SIZE, and MFC's size handling calls RecalcLayout
// again.
void CMainFrame::RecalcLayout(BOOL) {
  WriteAppLine(L"RecalcLayout begin;");
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  const FRAME_LAYOUT layout = ComputeFrameLayout(LayoutInput());
  if (layout.bMoveWindow) {
    const CRect& r = layout.rcMoveWindow;
    ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  ApplyLayout(layout);
  WriteAppLine(L"RecalcLayout end;");
  m_bInRecalcLayout = FALSE;
  // Clears MFC's pending idle-layout requests, so the idle handler does not redo the layout just
  // applied.
  m_nIdleFlags &= ~(idleLayout | idleNotify);
}

// Bars move with repainting; orbapp removes each placed bar and the MDI client from its
// border region, so what is left is the gaps the border painting fills.
void CMainFrame::ApplyLayout(const FRAME_LAYOUT& layout) {
  if (IsOrbApp()) {
    const CRect& r = layout.rcLayout;
    // The region is rebuilt on every layout, starting as the whole layout rectangle.
    m_rgnBorder.DeleteObject();
    m_rgnBorder.CreateRectRgn(r.left, r.top, r.right, r.bottom);
  } else {
    WriteAppLine(L"begin RecalLayoutClient");
  }
  // A null or destroyed bar is skipped, so its rectangle stays in the border region and gets
  // filled by PaintBorder.
  auto place = [this](CWnd* bar, const CRect& rect) {
    if (!bar || !::IsWindow(bar->m_hWnd)) return;
    bar->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    if (IsOrbApp()) {
      CRgn piece;
      piece.CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
      m_rgnBorder.CombineRgn(&m_rgnBorder, &piece, RGN_DIFF);
    }
  };
  place(m_pCaptionBar, layout.rcCaption);
  place(m_pToolBar, layout.rcTool);
  place(m_pBottomBar, layout.rcBottom);
  place(m_pTradeBar, layout.rcTrade);
  if (IsOrbApp()) place(m_pTreeBar, layout.rcTree);

  CRect none(0, 0, 0, 0);
  CRect client = layout.rcMDIClient;
  // Places the pane with AFX_IDW_PANE_FIRST, the MDI client, in the computed rectangle. client is
  // the starting area, and the zero rectangle adds no extra inset under reposExtra.
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &none, &client);
  if (IsOrbApp()) {
    const CRect& m = layout.rcMDIClient;
    wchar_t line[256];
    swprintf(line, 256, L"recal bspeical=%ls,os=%d, left = %d,right = %d,width = %d",
             layout.bSpecial ? L"True" : L"False", m_nOSVersion, m.left, m.right, m.right - m.left);
    WriteAppLine(line);
    CRgn piece;
    piece.CreateRectRgn(m.left, m.top, m.right, m.bottom);
    m_rgnBorder.CombineRgn(&m_rgnBorder, &piece, RGN_DIFF);
  }
}

// The DPI comes from the low word of wParam. The bars are told first, so they rescale before the
// frame moves to the suggested rectangle, which resizes it and lays it out again.
void CMainFrame::OnDpiChangedMessage(WPARAM wParam, LPARAM lParam) {
  m_nDPI = LOWORD(wParam);
  CWnd* const orbBars[] = {m_pTreeBar, m_pCaptionBar, m_pToolBar, m_pBottomBar, m_pTradeBar};
  CWnd* const dealBars[] = {m_pCaptionBar, m_pToolBar, m_pBottomBar, m_pTradeBar};
  if (IsOrbApp()) {
    for (CWnd* bar : orbBars)
      if (bar && ::IsWindow(bar->m_hWnd)) bar->SendMessage(WM_DPICHANGED, wParam, lParam);
  } else {
    for (CWnd* bar : dealBars)
      if (bar && ::IsWindow(bar->m_hWnd)) bar->SendMessage(WM_DPICHANGED, wParam, lParam);
  }
  // With a null lParam only the bars are told, and the frame keeps its size.
  if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
    ::SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// found stays null when the monitor query fails, and ComputeFrameMinMax then works from the system
// metrics alone. The base handler runs afterwards, on the values already filled in.
void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  MONITORINFO monitorInfo{};
  monitorInfo.cbSize = sizeof(monitorInfo);
  FRAME_MONITOR monitor;
  const FRAME_MONITOR* found = nullptr;
  if (HMONITOR handle = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
      handle && ::GetMonitorInfoW(handle, &monitorInfo)) {
    monitor.rcMonitor = monitorInfo.rcMonitor;
    monitor.rcWork = monitorInfo.rcWork;
    monitor.bPrimary = (monitorInfo.dwFlags & kPrimaryMonitor) != 0;
    found = &monitor;
  }
  FRAME_METRICS metrics;
  metrics.cxFrame = ::GetSystemMetrics(SM_CXFRAME);
  metrics.cyFrame = ::GetSystemMetrics(SM_CYFRAME);
  metrics.cxBorder = ::GetSystemMetrics(SM_CXBORDER);
  metrics.cyBorder = ::GetSystemMetrics(SM_CYBORDER);
  metrics.cxMaximized = ::GetSystemMetrics(SM_CXMAXIMIZED);
  metrics.cyMaximized = ::GetSystemMetrics(SM_CYMAXIMIZED);
  metrics.cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
  metrics.cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
  ComputeFrameMinMax(m_kind, found, metrics, m_nDPI, *info);
  CMDIFrameWnd::OnGetMinMaxInfo(info);
}

// ---- Border colour and painting ----

void CMainFrame::UpdateBorderColor() {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) return;
  // dealhost always reads the trade palette. orbapp reads it only when configured as the trade
  // application, and reads the quote palette otherwise.
  const bool trade = !IsOrbApp() || ModulePath::m_eAppConfigType == ModulePath::APP_CONFIG_TRADE;
  // If the palette is not a CQZPalette, the cast yields null and the colour stays unchanged.
  CComPtr<CQZPalette> palette(dynamic_cast<CQZPalette*>(trade ? env->m_pTradePalette : env->m_pQuotePalette));
  if (!palette) return;
  // Nothing is repainted here. orbapp's brush is used at the next PaintBorder, and dealhost's
  // colour at the next erase while m_bBorderDirty is set.
  if (IsOrbApp()) {
    m_brushBorder.DeleteObject();
    m_brushBorder.CreateSolidBrush(palette->GetColor(L"Frame.WorkspaceStyleNode.Border"));
  } else {
    m_crBorder = palette->GetColor(L"Frame.EmbeddedTrade.Border");
  }
}

// orbapp: the gaps the bars leave, in the client coordinates the layout computed them in.
// With the skip flag the region is still validated, so no repaint follows.
LRESULT CMainFrame::PaintBorder() {
  bool skip = true;
  // Without an environment, skip stays true and nothing is painted.
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) skip = env->m_bSkipFrameBorder != 0;
  CPaintDC dc(this);
  if (skip) return 0;
  CRect client;
  GetClientRect(&client);
  // Clips to the gap region and fills the whole client area, so only the gaps get the brush. The
  // clip is reset afterwards for the rest of the DC's use.
  dc.SelectClipRgn(&m_rgnBorder);
  dc.FillRect(&client, &m_brushBorder);
  dc.SelectClipRgn(nullptr);
  return 0;
}

BOOL CMainFrame::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (IsOrbApp()) {
    if (!s_bFirstEraseDone && dc) {
      s_bFirstEraseDone = true;
      CLightCanvas(dc->GetSafeHdc(), 96).DrawRect(client, CLightCanvas::NO_COLOR, 0);
    }
  } else if (m_bBorderDirty) {
    m_bBorderDirty = FALSE;
    if (dc) CLightCanvas(dc->GetSafeHdc(), m_nDPI).DrawRect(client, CLightCanvas::NO_COLOR, m_crBorder);
  }
  return TRUE;
}

// ---- Position and size memory ----

// orbapp: a saved, not maximised position at the same DPI; dealhost: both saved sizes.
bool CMainFrame::HasRememberedPlacement() {
  // For dealhost this is true only when both sizes were read as positive and were not reset by a
  // DPI mismatch.
  if (!IsOrbApp()) return m_nSavedCx != 0 && m_nSavedCy != 0;
  if (!WINDOW_POS::IsMainWindowPosRember()) return false;
  WINDOW_POS::POS_INFO pos = WINDOW_POS::GetMainWindowSavedPos();
  return pos.bSaved && !pos.bMaximized;
}

bool CMainFrame::ReadRememberedPlacement(CREATESTRUCTW& cs) {
  // m_nDPI is refreshed on every call, before either kind decides.
  m_nDPI = QZDPI::GetDPIofMonitorFromWindow(m_hWnd);
  if (IsOrbApp()) {
    if (!WINDOW_POS::IsMainWindowPosRember()) return false;
    WINDOW_POS::POS_INFO pos = WINDOW_POS::GetMainWindowSavedPos();
    // For example, a position saved at 144 DPI read now at 96 fails, and cs keeps its defaults.
    if (!pos.bSaved || pos.bMaximized || pos.nDPI != m_nDPI) return false;
    const CRect r(pos.rcWindow);
    cs.x = r.left, cs.y = r.top, cs.cx = r.Width(), cs.cy = r.Height();
    return true;
  }
  CRect work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int cx = static_cast<int>(::GetPrivateProfileIntW(kSizeSection, L"TradeAppFrameSizeCx", 0, kSizeFile));
  const int cy = static_cast<int>(::GetPrivateProfileIntW(kSizeSection, L"TradeAppFrameSizeCy", 0, kSizeFile));
  const int dpi = static_cast<int>(::GetPrivateProfileIntW(kSizeSection, L"TradeAppFrameSizeDPI", 0, kSizeFile));
  // Only positive values override the defaults, so a missing or forgotten size leaves cs
  // untouched.
  if (cx > 0) cs.cx = m_nSavedCx = cx;
  if (cy > 0) cs.cy = m_nSavedCy = cy;
  // Saved at another DPI: created at the saved size once, then maximised and forgotten.
  if (dpi != 0 && dpi != m_nDPI) {
    m_nSavedCx = m_nSavedCy = 0;
    WriteSizeKey(L"TradeAppFrameSizeCx", 0);
    WriteSizeKey(L"TradeAppFrameSizeCy", 0);
  }
  // Centred in the work area: a 1920x1040 work area at the origin with a 1280x800 size gives x =
  // (1920-1280)/2 = 320 and y = (1040-800)/2 = 120.
  if (cx > 0 && cy > 0) {
    cs.x = work.left + (work.Width() - cx) / 2;
    cs.y = work.top + (work.Height() - cy) / 2;
  }
  // dealhost always reports success, even when nothing was read.
  return true;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
  // The result is ignored, so creation goes ahead whenever the base class agrees.
  ReadRememberedPlacement(cs);
  return TRUE;
}

void CMainFrame::RememberPosition() {
  // A minimised window is not saved, so the last normal or maximised placement survives; the
  // maximised state is saved as a flag with the DPI.
  if (!WINDOW_POS::IsMainWindowPosRember() || ::IsIconic(m_hWnd)) return;
  WINDOW_POS::SaveMainWindowPos(m_hWnd, ::IsZoomed(m_hWnd) != FALSE, m_nDPI);
}

void CMainFrame::RememberSize(int cx, int cy, UINT type) {
  // Zero sizes and minimising leave the stored values as they were.
  if (cx <= 0 || cy <= 0 || type == SIZE_MINIMIZED) return;
  if (type == SIZE_MAXIMIZED) {
    // Maximising forgets the size, so the next start keeps the default size and position.
    WriteSizeKey(L"TradeAppFrameSizeCx", 0);
    WriteSizeKey(L"TradeAppFrameSizeCy", 0);
    return;
  }
  CRect window;
  GetWindowRect(&window);
  // The window rectangle is stored, not the client cx and cy, and only above 759x399: 760x400 is
  // stored, 759x600 is not. The DPI is written with it.
  if (window.IsRectEmpty() || window.Width() <= 759 || window.Height() <= 399) return;
  WriteSizeKey(L"TradeAppFrameSizeCx", window.Width());
  WriteSizeKey(L"TradeAppFrameSizeCy", window.Height());
  WriteSizeKey(L"TradeAppFrameSizeDPI", m_nDPI);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CMDIFrameWnd::OnSize(type, cx, cy);
  // hotKeys stays null without an environment, or when its manager is not an IHotKeyManager.
  CComPtr<IHotKeyManager> hotKeys;
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv())
    hotKeys = dynamic_cast<IHotKeyManager*>(env->m_pHotKeyManager);
  const LPARAM size = MAKELPARAM(cx, cy);
  if (IsOrbApp()) {
    if (hotKeys) hotKeys->OnHotKeyMessage(5, type, size);
    // Only minimise and maximise are passed on to the caption bar.
    if ((type == SIZE_MINIMIZED || type == SIZE_MAXIMIZED) && m_pCaptionBar && ::IsWindow(m_pCaptionBar->m_hWnd))
      m_pCaptionBar->SendMessage(WM_SIZE, type, size);
    if (cx > 0 && cy > 0 && type != SIZE_MINIMIZED) RememberPosition();
  } else {
    // Without a hot-key manager, dealhost does not remember the size either.
    if (!hotKeys) return;
    hotKeys->OnHotKeyMessage(5, type, size);
    RememberSize(cx, cy, type);
  }
}

// orbapp's WM_MOVE carries x in wParam and y in lParam, apart, as its receivers read it.
void CMainFrame::OnMove(int x, int y) {
  HWND host = nullptr;
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) host = env->m_hWorkspaceHostWnd;
  if (IsOrbApp()) {
    if (host) ::PostMessageW(host, WM_MOVE, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
    // orbapp posts the move asynchronously to three bars before the base handler runs. dealhost
    // sends it synchronously to the caption bar only, after the base handler.
    for (CWnd* bar : {m_pTradeBar, m_pBottomBar, m_pCaptionBar})
      if (bar && ::IsWindow(bar->m_hWnd))
        ::PostMessageW(bar->m_hWnd, WM_MOVE, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
    RememberPosition();
    CMDIFrameWnd::OnMove(x, y);
  } else {
    CMDIFrameWnd::OnMove(x, y);
    if (m_pCaptionBar && ::IsWindow(m_pCaptionBar->m_hWnd))
      m_pCaptionBar->SendMessage(WM_MOVE, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
    if (host) ::PostMessageW(host, WM_MOVE, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
  }
}
