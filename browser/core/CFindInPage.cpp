/*
 * Runs the window layer's modeless find dialog for a browser window and turns what the user does
 * in it into searches in that browser's page. ShowFindDialog makes the dialog once, owned by a
 * hidden window, subclasses it and hooks the thread's messages so that Enter and Escape act as
 * Find and Cancel; a later call only moves it over the new target. The dialog's notifications come
 * as a registered message or as WM_COMMAND carrying m_findReplace, and all of them end in
 * OnFindReplace, which looks up the browser of m_hFindTarget and calls Find or StopFinding. The
 * dialog handle and the hook are kept in file statics; the destructor, TargetClosed and
 * WM_NCDESTROY take them down.
 */
#include "CFindInPage.h"

#include <cwchar>
#include <iterator>

#include "CEngineBrowser.h"
#include "LogToChannel.h"
#include "platform/mfc/gdi.h"
#include "platform/win32/errors.h"
#include "platform/win32/message.h"
#include "platform/win32/module.h"
#include "platform/win32/process.h"
#include "platform/win32/thread.h"

namespace {

// The find dialog shown last in the process, and the keyboard hook that serves it (engine's
// UI thread only).
HWND s_findDialog = nullptr;
HHOOK s_findHook = nullptr;

}  // namespace

CFindInPage::CFindInPage(std::function<CEngineBrowserRef(HWND)> findTarget) : m_findTarget(std::move(findTarget)) {
  // The dialog reports as this registered message; the same string gives the same number on every
  // call.
  m_uFindMsg = RegisterWindowMessageW(FINDMSGSTRINGW);
  // The hidden window owns the dialog, so notifications sent to the owner reach HiddenWindowProc.
  m_hHiddenWnd = CreateHiddenHostWindow();
}

CFindInPage::~CFindInPage() {
  // The dialog and the hidden window go with this object, which their procedures find no
  // longer: no notification reaches freed memory.
  if (m_hFindDialog && IsWindow(m_hFindDialog)) {
    // The pointer is cleared before the old procedure is put back, so a message arriving meanwhile
    // finds no object.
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
}

HWND CFindInPage::CurrentFindDialog() { return s_findDialog; }

void CFindInPage::SetUserDataPtr(HWND hwnd, void* pointer) {
  // SetWindowLongPtrW returns 0 both on failure and when the old value was 0; only a nonzero last
  // error, reset here first, marks a failure.
  SetLastError(0);
  const LONG_PTR previous = SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pointer));
  if (previous == 0 && GetLastError() != 0)
    LogToChannel(kCoreChannel, L"[Faild] SetUserDataPtr[%d] ", static_cast<int>(previous));
}

HWND CFindInPage::CreateHiddenHostWindow() {
  // One class per process and thread, so every UI thread registers its own and a second handler on
  // the same thread reuses it.
  const std::wstring className =
      L"KWBrowserWindowHide" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetCurrentThreadId());
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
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

void CFindInPage::PlaceFindDialog(const RECT& target) {
  s_findDialog = m_hFindDialog;
  ShowWindow(m_hFindDialog, SW_SHOW);
  SetFocus(m_hFindDialog);
  // Topmost without activation, 20 pixels in from the target's left and a quarter of its height
  // down: for top 100 and bottom 500 the dialog's top is at 200. SWP_NOSIZE makes the zero size
  // ignored.
  SetWindowPos(m_hFindDialog, HWND_TOPMOST, target.left + 20, target.top + (target.bottom - target.top) / 4, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
}

void CFindInPage::ShowFindDialog(HWND target) {
  m_hFindTarget = target;
  RECT rect{};
  GetWindowRect(target, &rect);
  // An open dialog keeps its text and options; it is only shown again, focused and moved.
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
  // Searching down is the default; whole-word matching is hidden because Find has no such option.
  m_findReplace.Flags = FR_DOWN | FR_HIDEWHOLEWORD;
  m_hFindDialog = FindTextW(&m_findReplace);
  if (!m_hFindDialog) return;  // a later Ctrl+F tries again
  PlaceFindDialog(rect);
  // The hook runs for every message taken from this thread's queue, before the dialog sees it.
  s_findHook = SetWindowsHookExW(WH_GETMESSAGE, FindDialogHookProc, nullptr, GetCurrentThreadId());
  LogToChannel(kCoreChannel, L"SetWindowsHookEx");
  s_findDialog = m_hFindDialog;
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hFindDialog, GWLP_WNDPROC));
  m_pfnFindDlgProc = nullptr;
  // Subclassed only when the old procedure was read and the swap succeeded; otherwise
  // m_pfnFindDlgProc stays null and the destructor restores nothing.
  if (previous &&
      SetWindowLongPtrW(m_hFindDialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CFindInPage::FindDialogSubclassProc)))
    m_pfnFindDlgProc = previous;
  SetUserDataPtr(m_hFindDialog, this);
  SetUserDataPtr(m_hHiddenWnd, this);
}

LRESULT CALLBACK CFindInPage::FindDialogHookProc(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  // Acts only on key presses while the find dialog is the active window.
  if (s_findDialog && GetActiveWindow() == s_findDialog && code >= 0 && msg && msg->message == WM_KEYDOWN) {
    if (msg->wParam == VK_RETURN) {
      PostMessageW(s_findDialog, WM_COMMAND, IDOK, 0);
    } else if (msg->wParam == VK_ESCAPE) {
      LogToChannel(kCoreChannel, L"VK_ESCAPE Close FindWindow");
      PostMessageW(s_findDialog, WM_COMMAND, IDCANCEL, 0);
    }
    if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) {
      // The key is turned into WM_NULL so it does nothing more once the posted command has done
      // its work.
      msg->message = WM_NULL;
      return 1;
    }
  }
  return CallNextHookEx(s_findHook, code, wParam, lParam);
}

LRESULT CALLBACK CFindInPage::HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* find = reinterpret_cast<CFindInPage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (find && message == find->m_uFindMsg) {
    find->OnFindReplace();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CFindInPage::FindDialogSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* find = reinterpret_cast<CFindInPage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The object restores the dialog's procedure before it lets go of it.
  if (!find) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == find->m_uFindMsg) {
    find->OnFindReplace();
    return 0;
  }
  const WNDPROC previous = find->m_pfnFindDlgProc;
  // WM_NCDESTROY is the dialog's last message: the object forgets it, focus goes back to the
  // page's window and the hook is removed.
  if (message == WM_NCDESTROY) {
    SetUserDataPtr(hwnd, nullptr);
    if (s_findDialog == hwnd) {
      s_findDialog = nullptr;
      SetFocus(find->m_hFindTarget);
    }
    find->m_hFindDialog = nullptr;
    if (s_findHook) {
      if (UnhookWindowsHookEx(s_findHook)) {
        s_findHook = nullptr;
        LogToChannel(kCoreChannel, L"UnhookWindowsHookEx");
      } else {
        LogToChannel(kCoreChannel, L"UnhookWindowsHookEx Error Code = [%d] ", static_cast<int>(GetLastError()));
      }
    }
  } else if (message == WM_COMMAND && lParam == reinterpret_cast<LPARAM>(&find->m_findReplace)) {
    find->OnFindReplace();
  }
  // The dialog's own procedure still handles every message, WM_NCDESTROY included.
  return previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                  : DefWindowProcW(hwnd, message, wParam, lParam);
}

void CFindInPage::TargetClosed(HWND target) {
  if (!m_hFindDialog || m_hFindTarget != target) return;
  // Cleared so that WM_NCDESTROY has no window to give the focus back to.
  m_hFindTarget = nullptr;  // the focus has nowhere to go back to
  DestroyWindow(m_hFindDialog);
}

void CFindInPage::OnFindReplace() {
  // The browser is looked up anew for every notification; when the target window has none, the
  // notification is dropped.
  CEngineBrowserRef target = m_findTarget ? m_findTarget(m_hFindTarget) : nullptr;
  if (!target) return;
  const DWORD flags = m_findReplace.Flags;
  // The dialog is closing: the selection is cleared and the text forgotten, so the next dialog
  // starts a new search.
  if (flags & FR_DIALOGTERM) {
    target->StopFinding(true);
    m_strLastFind.clear();
    m_bFindNext = false;
    return;
  }
  if (!(flags & FR_FINDNEXT)) return;
  const bool matchCase = (flags & FR_MATCHCASE) != 0;
  // The length is bounded by the buffer in case the text fills it without a terminator.
  const std::wstring text(m_szFindWhat, wcsnlen(m_szFindWhat, std::size(m_szFindWhat)));
  // A new text or case restarts the search: going from "abc" to "abd" stops the old search and
  // passes findNext false. An empty text skips the stop here, because Find itself stops and clears
  // for it.
  if (matchCase != m_bLastMatchCase || text != m_strLastFind) {
    if (!text.empty()) {
      target->StopFinding(true);
      m_bFindNext = false;
    }
    m_bLastMatchCase = matchCase;
    m_strLastFind = text;
  }
  target->Find(text, (flags & FR_DOWN) != 0, matchCase, m_bFindNext);
  // A further Find Next with unchanged text and case moves to the next match.
  m_bFindNext = true;
}
