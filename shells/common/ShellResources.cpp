/*
 * Builds the shells' dialog templates and strings in code and registers them under resource.h's
 * ids, picking the captions and the program name by kind. Each call registers them again, while
 * the shells' Qt resource file is registered only once per process.
 */
#include "ShellResources.h"

#include <QtGlobal>

#include "platform/mfc.h"
#include "resource.h"
#include "urldialog/CUrlDlg.h"

// CUrlDlg loads its template by its own IDD, so the number registered below must be the same one
// or the dialog finds no template.
static_assert(IDD_URL_DIALOG == CUrlDlg::IDD, "the missing-files box's template number");

namespace {

CDialogTemplate AboutTemplate(SHELL_KIND kind) {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 170;
  t.cy = 62;
  t.caption = kind == SHELL_DEALHOST ? L"关于 dealhost" : L"关于 orbapp";
  t.items = {
      {0xffff, L"Static", kind == SHELL_DEALHOST ? L"青川证券交易，1.0 版" : L"青川终端，1.0 版", WS_VISIBLE, 42, 14,
       114, 8},
      {0xffff, L"Static", L"版权所有 (C) 青川", WS_VISIBLE, 42, 26, 114, 8},
      {IDOK, L"Button", L"确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 113, 41, 50, 14},
  };
  return t;
}

CDialogTemplate SplashTemplate() {
  CDialogTemplate t;
  t.style = WS_POPUP;
  t.exStyle = WS_EX_APPWINDOW;
  t.cx = 320;  // the dialog sizes itself for the screen's DPI
  t.cy = 207;
  t.caption = L"";
  return t;
}

CDialogTemplate ActivationTemplate() {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_DISABLED;
  t.cx = 225;
  t.cy = 50;
  t.caption = L"";
  return t;
}

}  // namespace

// Resources compiled into a static library are registered by hand, outside any namespace.
static void InitShellQtResources() { Q_INIT_RESOURCE(shells); }

void RegisterShellResources(SHELL_KIND kind) {
  // The function-local static is initialised only once, so Q_INIT_RESOURCE runs on the first call
  // alone, however often the shells register.
  static const bool s_qtResources = (InitShellQtResources(), true);
  (void)s_qtResources;
  AfxRegisterDialogTemplate(IDD_ABOUTBOX, AboutTemplate(kind));
  AfxRegisterDialogTemplate(IDD_READY_DIALOG, SplashTemplate());
  AfxRegisterDialogTemplate(IDD_URL_DIALOG, UrlDialogTemplate(IDC_URL_LINK));
  AfxRegisterDialogTemplate(IDD_RECVMSG_DIALOG, ActivationTemplate());
  AfxRegisterStringResource(IDR_MAINFRAME, kind == SHELL_DEALHOST ? L"dealhost" : L"orbapp");
  AfxRegisterStringResource(IDR_ORBAPPTYPE, L"\nWorkspace\nWorkspace\n\n\nOrbApp.Document\nOrbApp.Document");
}
