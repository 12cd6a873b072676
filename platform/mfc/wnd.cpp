/*
 * Maps native window handles to CWnd objects and routes their messages to virtual handlers. A
 * permanent object enters a process-wide map, guarded by one mutex, when it subclasses a window,
 * either directly or through the creation hook that CreateEx arms. Otherwise FromHandle hands out
 * temporary wrappers, kept per thread. AfxWndProc finds the object and pushes the message on a
 * per-thread stack so Default can pass it on; it then runs WindowProc, OnWndMsg and the On
 * handlers, turns a thrown CException into the thread's answer, and detaches the object at
 * WM_NCDESTROY. AfxPreTranslateMessage walks up from the target window and then tries the main
 * window.
 */
#include "platform/mfc/wnd.h"

#include <QIcon>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/mfc/exception.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/win_app.h"

namespace {

// Windows with a permanent object, and the temporary objects FromHandle makes.
std::mutex& MapMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}
// Holds one object per window, namely the one that handles its messages; it is shared by all
// threads and read or written only under MapMutex.
std::map<HWND, CWnd*>& Permanent() {
  static std::map<HWND, CWnd*> s_map;
  return s_map;
}
std::map<HWND, std::unique_ptr<CWnd>>& Temporary() {
  // The wrappers are owned by a per-thread map, so lookups need no lock and repeated calls on one
  // thread return the same object.
  thread_local std::map<HWND, std::unique_ptr<CWnd>> s_map;
  return s_map;
}

// One entry per nested AfxWndProc call on this thread, so Default can find the message its object
// is handling.
struct CCurrentMessage {
  CWnd* wnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
thread_local std::vector<CCurrentMessage> t_messages;
// Holds the object waiting to be attached to the next window this thread creates.
thread_local CWnd* t_creating = nullptr;

void TakeOver(CWnd* wnd, HWND hwnd) {
  wnd->m_hWnd = hwnd;
  std::lock_guard<std::mutex> lock(MapMutex());
  Permanent()[hwnd] = wnd;
}

// EnumChildWindows lists all descendants, not only direct children; copying them first lets
// callers send messages that destroy windows without disturbing the enumeration.
std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// t_creating is consumed on first use, so only the first window created after the hook is armed
// gets attached.
void CreateHook(HWND hwnd) {
  if (CWnd* wnd = t_creating) {
    t_creating = nullptr;
    wnd->SubclassWindow(hwnd);
  }
}

}  // namespace

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

void AfxHookWindowCreate(CWnd* wnd) {
  t_creating = wnd;
  win32::SetThreadWindowCreateHook(&CreateHook);
}

// Clears an object that was never attached, for example when creation failed before the hook ran.
void AfxUnhookWindowCreate() { t_creating = nullptr; }

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  // A window with no permanent object gets default processing.
  if (!wnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  // The entry is pushed before the handler runs and popped after it, and a thrown CException is
  // caught first, so the stack stays balanced.
  t_messages.push_back({wnd, message, wParam, lParam});
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (CException* e) {
    // As MFC's window procedure: the thread decides the answer, then the exception goes.
    MSG msg{hwnd, message, wParam, lParam, 0, {0, 0}};
    CWinThread* thread = AfxGetThread();
    // With no thread object the answer is 0.
    result = thread ? thread->ProcessWndProcException(e, &msg) : 0;
    e->Delete();
  }
  t_messages.pop_back();
  if (message == WM_NCDESTROY) {
    // The window is gone: detach, let go of it as a main window, then let the object end
    // itself if it wants to.
    {
      std::lock_guard<std::mutex> lock(MapMutex());
      Permanent().erase(hwnd);
    }
    // Runs only while the object still owns this handle, so an object that was detached or moved
    // to another window is left alone; PostNcDestroy comes last because it may delete the object.
    if (wnd->m_hWnd == hwnd) {
      wnd->m_hWnd = nullptr;
      AfxForgetMainWindow(wnd, TRUE);
      wnd->PostNcDestroy();
    }
  }
  return result;
}

bool AfxPreTranslateMessage(MSG* msg) {
  HWND stop = nullptr;
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  // Each window in the chain, from the target up through its parents, is asked in turn, and the
  // first TRUE wins; stop records the last window asked.
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return true;
    stop = hwnd;
    // Owned pop-ups end the walk: GetParent of a top-level window names its owner.
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  // The main window is asked last, and only if the walk did not already end on it.
  if (main && main->m_hWnd && main->m_hWnd != stop && main->PreTranslateMessage(msg)) return true;
  return false;
}

CWnd::~CWnd() {
  // FALSE means no quit is posted, because the window itself has not ended here.
  AfxForgetMainWindow(this, FALSE);  // never a dangling main window
  // Only a window this object permanently owns is destroyed; temporary wrappers never destroy
  // their window.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    HWND hwnd = m_hWnd;
    if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    std::lock_guard<std::mutex> lock(MapMutex());
    Permanent().erase(hwnd);
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(MapMutex());
  auto it = Permanent().find(hwnd);
  return it == Permanent().end() ? nullptr : it->second;
}

// A handle without a permanent object gets a temporary wrapper, and on the same thread repeated
// calls return that same wrapper.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
  auto& slot = Temporary()[hwnd];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = hwnd;
  }
  return slot.get();
}

// The window keeps AfxWndProc as its procedure, which now finds no object and sends its messages
// to DefWindowProcW.
HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    std::lock_guard<std::mutex> lock(MapMutex());
    Permanent().erase(hwnd);
  }
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // Fails on a null handle, on an object that already has a window, and on a window that another
  // object already owns.
  if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
  // The window is registered before its procedure is swapped, so messages sent during the swap
  // already find the object.
  TakeOver(this, hwnd);
  PreSubclassWindow();
  m_pfnSuper =
      reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // A window whose procedure was already AfxWndProc keeps no super procedure, so DefWindowProc
  // cannot call back into AfxWndProc.
  if (m_pfnSuper == &AfxWndProc) m_pfnSuper = nullptr;
  return TRUE;
}

// A null parent, or an id that GetDlgItem cannot find, gives FALSE.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
  // WS_CHILD is always added, the rect becomes position and size, the id travels as the menu
  // handle, and the context becomes lpCreateParams.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  // The AfxWnd class is registered once per process and used when PreCreateWindow leaves no class;
  // its procedure is DefWindowProcW until the hook attaches the object.
  static const bool s_registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.lpszClassName = L"AfxWnd";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    return ::RegisterClassExW(&wc) != 0;
  }();
  (void)s_registered;
  // The initialiser follows the field order of CREATESTRUCTW, which lists the parameters of
  // CreateWindowExW in reverse.
  CREATESTRUCTW cs{param,      nullptr,   idOrMenu, parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // PreCreateWindow may edit cs; FALSE aborts before any window exists.
  if (!PreCreateWindow(cs)) return FALSE;
  if (!cs.lpszClass) cs.lpszClass = L"AfxWnd";
  AfxHookWindowCreate(this);
  HWND hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Unhooking also clears a hook left armed when creation failed.
  AfxUnhookWindowCreate();
  m_created = hwnd != nullptr;
  return hwnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// A subclassed window hands the message to its previous procedure; any other window gets
// DefWindowProcW.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_pfnSuper ? ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam)
                    : ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// The search goes newest first, so with nested messages the innermost one for this object is
// passed on; outside any message for this object the answer is 0.
LRESULT CWnd::Default() {
  for (auto it = t_messages.rbegin(); it != t_messages.rend(); ++it)
    if (it->wnd == this) return DefWindowProc(it->message, it->wParam, it->lParam);
  return 0;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// LOWORD is the command id and HIWORD the notification code, and both go through the command
// routing.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr); }

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The words are cast to signed shorts so negative coordinates survive: a LOWORD of 0xFFF6 gives
  // x = -10.
  CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  switch (message) {
    // The value from OnCreate becomes the message result, so -1 makes the window's creation fail.
    case WM_CREATE: *result = OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_NCDESTROY: OnNcDestroy(); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_ERASEBKGND: {
      CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
      *result = OnEraseBkgnd(dc);
      return TRUE;
    }
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return TRUE;
    case WM_MOVE: OnMove(point.x, point.y); return TRUE;
    case WM_TIMER: OnTimer(wParam); return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_NCHITTEST: *result = OnNcHitTest(point); return TRUE;
    case WM_QUERYDRAGICON: *result = reinterpret_cast<LRESULT>(OnQueryDragIcon()); return TRUE;
    case WM_QUERYENDSESSION: *result = OnQueryEndSession(); return TRUE;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return TRUE;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return TRUE;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), point); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), point); return TRUE;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), point); return TRUE;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), point); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), point); return TRUE;
    case WM_SETCURSOR:
      *result = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return TRUE;
    case WM_NCCALCSIZE:
      OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
      return TRUE;
    case WM_NCPAINT: OnNcPaint(); return TRUE;
    case WM_NCACTIVATE: *result = OnNcActivate(static_cast<BOOL>(wParam)); return TRUE;
    case WM_DPICHANGED: *result = OnDpiChanged(wParam, lParam); return TRUE;
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) {
        *result = 0;
        return TRUE;
      }
      // An unhandled command returns FALSE, and WindowProc then passes it to DefWindowProc.
      return FALSE;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
      CWnd* control = item ? FromHandlePermanent(item->hwndItem) : nullptr;
      // An owner-drawn control first gets the chance to draw itself through OnChildNotify;
      // otherwise the parent draws it and answers TRUE.
      if (control && control->OnChildNotify(message, wParam, lParam, result)) return TRUE;
      OnDrawItem(static_cast<int>(wParam), item);
      *result = TRUE;
      return TRUE;
    }
    default: return FALSE;
  }
}

// Each base handler passes the current message on through Default.
int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
LRESULT CWnd::OnDpiChanged(WPARAM, LPARAM) { return Default(); }

void CWnd::GetWindowText(CString& text) const {
  int length = ::GetWindowTextLengthW(m_hWnd);
  // The buffer is sized at length + 1 to hold the terminating null that GetWindowTextW writes.
  wchar_t* buffer = text.GetBufferSetLength(length + 1);
  ::GetWindowTextW(m_hWnd, buffer, length + 1);
  text.ReleaseBuffer();
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::ScreenToClient(LPRECT rect) const {
  // A RECT is laid out as two POINTs, top-left and bottom-right, so each corner is converted in
  // place.
  POINT* corners = reinterpret_cast<POINT*>(rect);
  ::ScreenToClient(m_hWnd, &corners[0]);
  ::ScreenToClient(m_hWnd, &corners[1]);
}

void CWnd::ClientToScreen(LPRECT rect) const {
  POINT* corners = reinterpret_cast<POINT*>(rect);
  ::ClientToScreen(m_hWnd, &corners[0]);
  ::ClientToScreen(m_hWnd, &corners[1]);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetStyle();
  DWORD changed = (style & ~remove) | add;
  // Returns FALSE when nothing changes; any flags are added to a SetWindowPos call that keeps
  // size, position, z-order and activation.
  if (changed == style) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(changed & ~WS_VISIBLE));
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetExStyle();
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT area{};
  HWND over = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  // Centring is over the given window or the owner when it is visible, and over the work area
  // otherwise.
  if (over && ::IsWindowVisible(over)) ::GetWindowRect(over, &area);
  else ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  CRect own;
  GetWindowRect(&own);
  // For a work area from 0 to 1920 and a window 800 wide, x = (0 + 1920 - 800) / 2 = 560.
  int x = (area.left + area.right - own.Width()) / 2;
  int y = (area.top + area.bottom - own.Height()) / 2;
  // A child window's position is converted to its parent's client coordinates.
  if (GetStyle() & WS_CHILD) {
    POINT p{x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &p);
    x = p.x, y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  // A window with a Qt widget also gets the Qt icon; WM_SETICON's result is the previous icon.
  if (QWidget* widget = Widget(); widget && icon && icon->icon) widget->setWindowIcon(*icon->icon);
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND hwnd = m_hWnd;
  while (hwnd && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = ::GetParent(hwnd);
  return FromHandle(hwnd);
}

CFrameWnd* CWnd::GetParentFrame() const {
  // Starts at the parent and stops after the first top-level window, so frames above an owned
  // pop-up are not searched.
  for (HWND hwnd = ::GetParent(m_hWnd); hwnd; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(wnd);
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int id) const {
  // A direct child with the id wins; otherwise each descendant is searched depth first.
  if (HWND direct = ::GetDlgItem(m_hWnd, id)) return FromHandle(direct);
  for (HWND child : ChildWindows(m_hWnd))
    if (CWnd* found = FromHandle(child)->GetDescendantWindow(id)) return found;
  return nullptr;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL permanentOnly) {
  for (HWND child : ChildWindows(m_hWnd)) {
    // A window can disappear while an earlier one handles the message, so each handle is checked
    // again.
    if (!::IsWindow(child)) continue;  // gone while an earlier one was handled
    // With permanentOnly set, windows without an object are skipped, though their children are
    // still visited when deep is set.
    if (!permanentOnly || FromHandlePermanent(child)) ::SendMessageW(child, message, wParam, lParam);
    if (deep && ::IsWindow(child))
      FromHandle(child)->SendMessageToDescendants(message, wParam, lParam, deep, permanentOnly);
  }
}

// Only the pane with id leftOver is placed, and only when it is a direct child; reposQuery returns
// the area instead of moving anything.
void CWnd::RepositionBars(UINT, UINT, UINT leftOver, UINT flags, LPRECT param, LPCRECT client, BOOL) {
  CRect area;
  if (client) area = *client;
  else GetClientRect(&area);
  if (flags == reposQuery) {
    if (param) *param = area;
    return;
  }
  // reposExtra shrinks the area by param's edges: a client area of 0,0,800,600 with param
  // 10,20,10,0 gives 10,20,790,600.
  if (flags == reposExtra && param) {
    area.left += param->left;
    area.top += param->top;
    area.right -= param->right;
    area.bottom -= param->bottom;
  }
  if (CWnd* pane = GetDescendantWindow(static_cast<int>(leftOver)); pane && ::GetParent(pane->m_hWnd) == m_hWnd)
    ::MoveWindow(pane->m_hWnd, area.left, area.top, area.Width(), area.Height(), TRUE);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // A control that already has a window is left as it is, so only the first exchange attaches it.
  if (control.m_hWnd) return;
  control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}
