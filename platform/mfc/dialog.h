// Dialogs from templates. A program registers its dialog templates (what its resource
// script holds) with AfxRegisterDialogTemplate; CDialog builds the "#32770" window and its
// controls from the template (sizes in dialog units of the template's font), sends
// WM_INITDIALOG (OnInitDialog) and runs modally (DoModal: the owner is disabled until the
// dialog ends) or modeless (Create). When PLATFORM_MESSAGEBOX_SCRIPT is set (see
// platform/win32/messagebox.h), DoModal shows nothing: the dialog is made and initialised
// (OnInitDialog), noted in the transcript with its title and template id, and ended with the
// script's next answer. A dialog program's main window (the application's m_pMainWnd) is not
// answered from the script: it is the program itself.
#pragma once

#include <vector>

#include "platform/mfc/wnd.h"

#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define DS_CENTER 0x0800L

struct CDialogItemTemplate {
  int id;
  const wchar_t* className;  // "Button", "Static", ...
  const wchar_t* text;
  DWORD style;  // WS_CHILD is always added; WS_VISIBLE must be given, as in a resource script
  int x, y, cx, cy;
  DWORD exStyle = 0;
};

struct CDialogTemplate {
  DWORD style = WS_POPUP | WS_VISIBLE;
  DWORD exStyle = 0;
  int cx = 0, cy = 0;  // dialog units
  const wchar_t* caption = L"";
  const wchar_t* fontName = L"MS Shell Dlg";
  int fontSize = 8;  // points
  std::vector<CDialogItemTemplate> items;
};

void AfxRegisterDialogTemplate(UINT id, const CDialogTemplate& dialogTemplate);
const CDialogTemplate* AfxFindDialogTemplate(UINT id);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  explicit CDialog(UINT idTemplate, CWnd* parent = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  virtual BOOL Create(UINT idTemplate, CWnd* parent = nullptr);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int result);
  // Dialog units to pixels with the template's font.
  void MapDialogRect(LPRECT rect) const;

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Enter and Esc become IDOK and IDCANCEL commands, as the dialog manager makes them.
  BOOL PreTranslateMessage(MSG* msg) override;

  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  BOOL CreateFromTemplate(HWND owner);
  int m_nModalResult = -1;
  bool m_modalRunning = false;
  bool m_scripted = false;  // DoModal answers from the script: the dialog is never shown
  class QEventLoop* m_loop = nullptr;
  int m_baseX = 6, m_baseY = 13;
  HFONT m_font = nullptr;
};

class CButton : public CWnd {
 public:
  // Owner-drawn buttons paint here (WM_DRAWITEM reflected from the parent).
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CStatic : public CWnd {
 public:
};
