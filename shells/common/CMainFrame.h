// The shell's main frame: an MDI frame without caption or menu, whose bars (caption, tool,
// bottom, trade and tree bar) come from the environment's window-tool factory and are placed
// by the frame around the MDI client. Business modules of the process size its bars, ask it to
// lay them out again, hand it monitor events by object handle, ask for an echo and change its
// border colour; every message the frame does not consume goes to the environment's hot-key
// manager (orbapp's keys) and business processor. From other processes it takes only the
// updater's WM_CLIENT_DOWNFINISH, WM_QUERYENDSESSION and WM_CLOSE.
//
// orbapp and dealhost build it from one source; the kind comes from the application (or is
// given by a test). The geometry (non-client border, layout, DPI, sizes, border painting,
// remembered position or size) lives in CMainFrameLayout.cpp, over ComputeFrameLayout.
#pragma once

#include "FrameLayout.h"
#include "ShellKind.h"
#include "platform/mfc.h"

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  // The kind of the running COrbAppApp (orbapp for any other application).
  CMainFrame();
  explicit CMainFrame(SHELL_KIND kind);
  ~CMainFrame() override;

  // orbapp: FALSE without the environment's configuration operator; otherwise the
  // application's first document template makes the workspace, shown, the border colour is
  // read and the workspace's element container forwards the style refresh to the frame.
  BOOL InitEnvironment();
  // The bars from the window-tool factory, made children of the frame and shown.
  BOOL CreateORBBarControls();
  // The border colour from the environment's palette.
  void UpdateBorderColor();

  SHELL_KIND GetKind() const { return m_kind; }
  bool IsOrbApp() const { return m_kind == SHELL_ORBAPP; }

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RecalcLayout(BOOL notify = TRUE) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;

  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
  void OnMove(int x, int y) override;
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
  void OnTimer(UINT_PTR id) override;

  // Bars (null until made; dealhost makes only the caption and bottom bars).
  CWnd* m_pCaptionBar = nullptr;
  CWnd* m_pToolBar = nullptr;
  CWnd* m_pBottomBar = nullptr;
  CWnd* m_pTradeBar = nullptr;
  CWnd* m_pTreeBar = nullptr;  // orbapp
  // Bar sizes at 96 DPI, as the business modules set them.
  int m_nCaptionHeight = 22;
  int m_nToolHeight = 0;
  int m_nBottomHeight = 42;
  int m_nTradeHeight = 250;  // dealhost 0
  int m_nTreeWidth = 0;      // orbapp; used as stored
  int m_bCompactMode = 0;
  int m_nSideBorder = 3;
  int m_nTopBorder = 1;
  int m_nInnerBorder = 1;
  // orbapp's border: what the bars leave of the layout rectangle, filled with the brush.
  CRgn m_rgnBorder;
  CBrush m_brushBorder;
  // dealhost's border: the colour and whether the next erase draws it.
  COLORREF m_crBorder = 0xFFFFFF;
  BOOL m_bBorderDirty = TRUE;
  int m_nOSVersion = -1;
  int m_nDPI = 96;
  int m_nSavedCx = 0;  // dealhost
  int m_nSavedCy = 0;

  static constexpr UINT_PTR kCostTimer = 1039;

 private:
  CWnd* AdoptBar(int kind);
  void StartCostTimer();
  LRESULT OnMonitorEvent(WPARAM wParam, LPARAM handle);
  LRESULT HookPath(UINT message, WPARAM wParam, LPARAM lParam);
  void EndSessionNow();
  void StoreLayoutValue(UINT message, LPARAM value);
  bool TranslateEscape(MSG* msg);

  // Geometry (CMainFrameLayout.cpp).
  FRAME_LAYOUT_INPUT LayoutInput();
  void ApplyLayout(const FRAME_LAYOUT& layout);
  void OnDpiChangedMessage(WPARAM wParam, LPARAM lParam);
  LRESULT PaintBorder();
  void RememberPosition();
  void RememberSize(int cx, int cy, UINT type);
  bool ReadRememberedPlacement(CREATESTRUCTW& cs);
  bool HasRememberedPlacement();

  SHELL_KIND m_kind;
  static bool s_bFirstEraseDone;
};
