// CWnd: a C++ object attached to a window. Messages reach the virtual WindowProc, whose
// default (OnWndMsg) calls the virtual OnXxx handlers below; a handler that is not overridden
// runs the window's default procedure, as MFC's Default() does. Commands and notifications
// reach OnCommand (override it in place of a message map), whose default routes the command
// through OnCmdMsg (see cmd_target.h). A framework exception thrown by a handler (CException*)
// goes to the thread's ProcessWndProcException and never into the window layer.
#pragma once

#include <QWidget>

#include "platform/mfc/cmd_target.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/geometry.h"
#include "platform/mfc/mfc_string.h"
#include "platform/win32.h"

class CDataExchange;
class CCreateContext;
class CFrameWnd;
class CMenu;

// RepositionBars: where the leftover window goes.
#define reposDefault 0
#define reposQuery 1
#define reposExtra 2
// The id of a frame's client window (its view, or an MDI frame's MDI client).
#define AFX_IDW_PANE_FIRST 0xE900

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd() = default;
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return GetSafeHwnd(); }
  QWidget* Widget() const { return win32::WidgetFromHandle(m_hWnd); }

  // The object attached to a window; FromHandle makes a temporary one for a window without.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  HWND Detach();
  // Takes an existing window over: its messages reach this object first.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

  // A child window; `context` reaches OnCreate as CREATESTRUCT's lpCreateParams.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      CCreateContext* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  virtual void PreSubclassWindow();
  virtual void PostNcDestroy();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default procedure with the message being handled now.
  LRESULT Default();
  virtual BOOL PreTranslateMessage(MSG* msg);
  // The default routes the command id through OnCmdMsg.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // Reflected notifications (owner drawing) reach the control itself first.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Handlers (the default of each is the window's default procedure).
  virtual int OnCreate(LPCREATESTRUCTW cs);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnClose();
  virtual LRESULT OnNcHitTest(CPoint point);
  virtual HCURSOR OnQueryDragIcon();
  virtual BOOL OnQueryEndSession();
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  virtual void OnSetFocus(CWnd* old);
  virtual void OnKillFocus(CWnd* next);
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
  virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);
  virtual void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  virtual void OnNcPaint();
  virtual BOOL OnNcActivate(BOOL active);
  virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  virtual LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);

  // Window operations.
  BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void ScreenToClient(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  void ClientToScreen(LPRECT rect) const;
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  // clang-format off
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return ::PostMessageW(m_hWnd, message, wParam, lParam); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  // Centres over the owner (or the given window), else over the work area.
  void CenterWindow(CWnd* alternateOwner = nullptr);
  // clang-format on
  HICON SetIcon(HICON icon, BOOL bigIcon);
  int SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
  CWnd* GetTopLevelParent() const;
  // The nearest frame window among the parents (MFC's GetParentFrame).
  CFrameWnd* GetParentFrame() const;
  CWnd* GetDescendantWindow(int id) const;
  // A message to every child window (and theirs, when `deep`); `permanentOnly` skips
  // windows without an object of their own.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                BOOL permanentOnly = FALSE);
  // Places the child window `leftOver` in the client area (or `client`); with reposExtra the
  // area shrinks by `param`'s widths first, with reposQuery it is only given back in `param`.
  // There are no control bars here to take space from the ids first..last.
  void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = reposDefault, LPRECT param = nullptr,
                      LPCRECT client = nullptr, BOOL stretch = TRUE);
  // No menus here: GetMenu gives nullptr, SetMenu takes only nullptr.
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);

 protected:
  WNDPROC m_pfnSuper = nullptr;  // the window's procedure before this object took it over
  // Set once CreateEx has made the window: objects that end themselves with their window
  // (frames, views) do so only then, so a creation that failed leaves the object to its
  // maker and nothing is deleted twice.
  bool m_created = false;
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window created next on this thread by CreateEx belongs to `wnd` from its first message.
void AfxHookWindowCreate(CWnd* wnd);
void AfxUnhookWindowCreate();
// MFC's pre-translation: the target window, its parents up to the top level, then the
// application's main window get PreTranslateMessage.
bool AfxPreTranslateMessage(MSG* msg);

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// Binds the control `id` of the dialog to `control` (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
