/*
 * Builds dialog windows and their controls from registered templates and runs them modeless or
 * modally. Templates sit in a process-wide map guarded by a mutex. CreateFromTemplate works out
 * the template font's dialog base units, creates the window and each control with sizes mapped
 * through them, sends WM_INITDIALOG and shows the dialog if asked. DoModal wraps that: it disables
 * the owner, installs a pre-translator so Enter and Esc become commands, then either takes the
 * script's answer or runs a nested event loop until EndDialog or destruction ends it. Teardown
 * restores the pre-translator and the owner before destroying the window and freeing the font.
 */
#include "platform/mfc/dialog.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFontMetrics>
#include <QWidget>

#include <cstdio>
#include <map>
#include <mutex>

#include "platform/mfc/win_app.h"

namespace {

std::mutex& TemplateMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}
std::map<UINT, CDialogTemplate>& Templates() {
  static std::map<UINT, CDialogTemplate> s_templates;
  return s_templates;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

void AfxRegisterDialogTemplate(UINT id, const CDialogTemplate& dialogTemplate) {
  std::lock_guard<std::mutex> lock(TemplateMutex());
  // Registering an id again replaces its template; pointers already handed out for that id then
  // see the new contents.
  Templates()[id] = dialogTemplate;
}

const CDialogTemplate* AfxFindDialogTemplate(UINT id) {
  std::lock_guard<std::mutex> lock(TemplateMutex());
  auto it = Templates().find(id);
  // std::map nodes stay where they are when other ids are added, so the pointer remains valid
  // after later registrations.
  return it == Templates().end() ? nullptr : &it->second;
}

// m_nIDHelp holds the id of the template to build from.
CDialog::CDialog(UINT idTemplate, CWnd* parent) : m_nIDHelp(idTemplate), m_pParentWnd(parent) {}

CDialog::~CDialog() {
  // The controls use the template's font until they are gone.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_font) DeleteObject(m_font);
}

// Horizontal units are quarters of the base width and vertical ones eighths of the base height;
// with bases 6 and 13, left 100 becomes 150 and top 16 becomes 26, with the division truncating.
void CDialog::MapDialogRect(LPRECT rect) const {
  rect->left = rect->left * m_baseX / 4;
  rect->right = rect->right * m_baseX / 4;
  rect->top = rect->top * m_baseY / 8;
  rect->bottom = rect->bottom * m_baseY / 8;
}

BOOL CDialog::CreateFromTemplate(HWND owner) {
  const CDialogTemplate* t = AfxFindDialogTemplate(m_nIDHelp);
  if (!t) {
    std::fprintf(stderr, "mfc: no dialog template %u\n", m_nIDHelp);
    return FALSE;
  }
  if (m_font) DeleteObject(m_font);  // a dialog object made again
  // Dialog base units from the template's font: average character width and height.
  auto* font = new HFONT__();
  font->font = QFont(QString::fromWCharArray(t->fontName ? t->fontName : L""));
  font->font.setPointSize(t->fontSize > 0 ? t->fontSize : 8);
  QFontMetrics metrics(font->font);
  // Half the average letter width, rounded: if the 52 letters are 312 pixels wide, 312 / 26 = 12,
  // then (12 + 1) / 2 = 6.
  m_baseX = std::max(
      1,
      (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2);
  m_baseY = std::max(1, metrics.height());
  m_font = font;

  // Only the size comes from the template; the window is made at 0,0 and moved by CenterWindow or
  // left there.
  CRect frame(0, 0, t->cx, t->cy);
  MapDialogRect(frame);
  // The hook around creation ties the new window to this object, so its creation messages already
  // reach this class.
  AfxHookWindowCreate(this);
  // WS_VISIBLE is left out so nothing shows before the controls exist and WM_INITDIALOG has run;
  // the template's flag is checked again below.
  HWND hwnd = ::CreateWindowExW(t->exStyle, L"#32770", t->caption, t->style & ~WS_VISIBLE, 0, 0, frame.Width(),
                                frame.Height(), owner, nullptr, nullptr, nullptr);
  AfxUnhookWindowCreate();
  if (!hwnd) {
    // The font is freed here because no control was made to use it.
    DeleteObject(m_font);
    m_font = nullptr;
    return FALSE;
  }
  if (QWidget* widget = Widget()) widget->setFont(font->font);
  for (const CDialogItemTemplate& item : t->items) {
    CRect r(item.x, item.y, item.x + item.cx, item.y + item.cy);
    MapDialogRect(r);
    // The item id goes in as the child id, which is how GetDlgItem and WM_COMMAND find the
    // control; a control that fails is skipped and the rest are still made.
    HWND control = ::CreateWindowExW(item.exStyle, item.className, item.text ? item.text : L"", item.style | WS_CHILD,
                                     r.left, r.top, r.Width(), r.Height(), hwnd,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), nullptr, nullptr);
    if (!control) continue;
    if (QWidget* widget = win32::WidgetFromHandle(control)) widget->setFont(font->font);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Centering comes before WM_INITDIALOG, so a handler that moves the dialog has the last word.
  if (t->style & DS_CENTER) CenterWindow();
  SendMessage(WM_INITDIALOG, 0, 0);
  // The dialog manager shows the dialog after WM_INITDIALOG when the template asks for it
  // and the handler has not hidden or ended it.
  if ((t->style & WS_VISIBLE) && m_hWnd && m_nModalResult == -1 && !m_scripted) ShowWindow(SW_SHOWNORMAL);
  return m_hWnd != nullptr;
}

BOOL CDialog::Create(UINT idTemplate, CWnd* parent) {
  m_nIDHelp = idTemplate;
  m_pParentWnd = parent;
  // Modeless: the parent's window becomes the owner, and the caller decides when to destroy the
  // dialog.
  return CreateFromTemplate(parent ? parent->m_hWnd : nullptr);
}

INT_PTR CDialog::DoModal() {
  // The owner: the given parent's top-level window, else the main window.
  CWnd* ownerWnd = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
  // A dialog that is itself the main window gets no owner rather than disabling itself.
  HWND owner = ownerWnd && ownerWnd != this ? ownerWnd->m_hWnd : nullptr;
  bool disabledOwner = false;
  // Only an owner this call disabled is enabled again, so a nested modal dialog leaves an outer
  // one's owner disabled.
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    disabledOwner = true;
  }
  // -1 means the dialog has not ended; EndDialog replaces it with the result.
  m_nModalResult = -1;
  // The script answers the dialogs a program asks its user; a dialog program's main window
  // (its whole user interface) runs as it is.
  CWinApp* app = AfxGetApp();
  m_scripted = win32::IsMessageBoxScripted() && !(app && app->m_pMainWnd == this);
  // While the dialog runs, every queued message passes through the thread's PreTranslateMessage,
  // where this dialog's key handling can turn Enter and Esc into commands; the previous
  // pre-translator comes back at the end.
  win32::MessagePreTranslator previous = win32::SetThreadMessagePreTranslator([](MSG* msg) {
    CWinThread* thread = AfxGetThread();
    return thread ? thread->PreTranslateMessage(msg) != FALSE : AfxPreTranslateMessage(msg);
  });
  if (CreateFromTemplate(owner)) {
    if (m_scripted) {
      // A dialog that OnInitDialog ended was never up: it takes no answer.
      if (m_nModalResult == -1) {
        int answer = win32::NextScriptedAnswer();
        CString title;
        GetWindowText(title);
        win32::NoteScriptedDialog(m_nIDHelp, title, answer);
        EndDialog(answer);
      }
    } else if (m_nModalResult == -1) {
      if (!IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
      // The nested loop returns when EndDialog or WM_NCDESTROY calls exit on it through m_loop.
      QEventLoop loop;
      m_loop = &loop;
      // Messages already queued must reach the dialog even when DoModal runs inside a handler.
      if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
      m_modalRunning = true;
      loop.exec(QEventLoop::DialogExec);
      m_modalRunning = false;
      m_loop = nullptr;
    }
  } else {
    // A template that could not be built gives -1.
    m_nModalResult = -1;
  }
  m_scripted = false;
  win32::SetThreadMessagePreTranslator(previous);
  // The owner comes back before the dialog goes, so it can take the activation.
  if (disabledOwner) ::EnableWindow(owner, TRUE);
  if (owner) ::SetActiveWindow(owner);
  // The window is destroyed only after the owner is active again.
  if (m_hWnd) DestroyWindow();
  if (m_font) {
    DeleteObject(m_font);
    m_font = nullptr;
  }
  return m_nModalResult;
}

// The window is hidden, not destroyed; DoModal destroys it. Called before the loop starts, it
// leaves m_loop null, and DoModal then skips the loop because the result is no longer -1.
void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  if (m_hWnd) ShowWindow(SW_HIDE);
  if (m_loop) m_loop->exit(0);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // When validation fails the dialog stays open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A button click, or a command with no control (a menu or accelerator), counts; other
  // notifications from controls with these ids go to CWnd.
  if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  if (message == WM_NCDESTROY && m_loop) m_loop->exit(0);  // destroyed while running modally
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
  // Only keys meant for this dialog or its controls.
  HWND target = msg->hwnd;
  while (target && target != m_hWnd && (::GetWindowLongW(target, GWL_STYLE) & WS_CHILD)) target = ::GetParent(target);
  if (target != m_hWnd) return FALSE;
  if (msg->wParam == VK_RETURN) {
    // lParam is the OK button's handle, which is null when the dialog has no control with that id.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDOK)));
    return TRUE;
  }
  if (msg->wParam == VK_ESCAPE) {
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
    return TRUE;
  }
  return FALSE;
}

// Does nothing by default; owner-drawn buttons override it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  // TRUE tells the parent the item was drawn.
  if (result) *result = TRUE;
  return TRUE;
}
