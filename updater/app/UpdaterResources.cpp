/*
 * Builds the updater's dialog templates in code and registers them, together with the Qt
 * resources, under the numbers from resource.h. UpdateDialogTemplate and TipDialogTemplate give
 * each layout in dialog units. RegisterUpdaterResources registers every template once, guarded by
 * a static flag, so a second call does nothing.
 */
#include "UpdaterResources.h"

#include <QtGlobal>

#include "platform/mfc.h"
#include "resource.h"
#include "urldialog/CUrlDlg.h"

// The build fails when CUrlDlg::IDD and IDD_URL_DIALOG differ, because the box's template is
// registered under IDD_URL_DIALOG.
static_assert(IDD_URL_DIALOG == CUrlDlg::IDD, "the missing-files box's template number");

namespace {

CDialogTemplate UpdateDialogTemplate() {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.exStyle = WS_EX_APPWINDOW;
  t.cx = 320;
  t.cy = 204;
  t.caption = L"";
  t.fontName = L"宋体";
  t.fontSize = 9;
  // Percent, status and skip sit in one strip along the bottom (y 189), and the minimize button
  // sits in the top-right corner; each ID must match resource.h.
  t.items = {
      {IDC_PERCENT, L"Static", L"", WS_VISIBLE, 253, 189, 29, 13},
      {IDC_STATUS, L"Static", L"", WS_VISIBLE, 7, 189, 246, 14},
      {IDC_SKIP, L"Button", L"跳过升级", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 282, 189, 37, 14},
      {IDC_MINIMIZE, L"Button", L"", WS_VISIBLE | BS_PUSHBUTTON, 305, 1, 13, 13},
  };
  return t;
}

CDialogTemplate TipDialogTemplate() {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  // WS_EX_TOPMOST keeps the tip above other windows.
  t.exStyle = WS_EX_TOPMOST;
  t.cx = 170;
  t.cy = 53;
  t.caption = L"";
  t.items = {
      {IDOK, L"Button", L"", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 91, 33, 72, 16},
      {IDCANCEL, L"Button", L"", WS_VISIBLE | BS_PUSHBUTTON, 151, 3, 15, 14},
      {IDC_TIP_TITLE, L"Static", L"青川更新", WS_VISIBLE, 8, 5, 49, 8},
      {IDC_TIP_MESSAGE, L"Static", L"更新下载完成，下次启动后生效", WS_VISIBLE, 23, 19, 113, 8},
      {IDC_TIP_CAPTION, L"Static", L"秒后关闭", WS_VISIBLE, 23, 37, 33, 8},
      {IDC_TIP_COUNT, L"Static", L"10", WS_VISIBLE | SS_RIGHT, 10, 37, 9, 8},
  };
  return t;
}

}  // namespace

// Resources compiled into a static library are registered by hand, outside any namespace.
static void InitQtResources() { Q_INIT_RESOURCE(ferrowin); }

void RegisterUpdaterResources() {
  // Registration runs once per process; later calls return at once.
  static bool s_done = false;
  if (s_done) return;
  s_done = true;
  InitQtResources();
  AfxRegisterDialogTemplate(IDD_UPDATE_DIALOG, UpdateDialogTemplate());
  AfxRegisterDialogTemplate(IDD_TIP_DIALOG, TipDialogTemplate());
  // The link control's number comes from this program's resource.h.
  AfxRegisterDialogTemplate(IDD_URL_DIALOG, UrlDialogTemplate(IDC_URL_LINK));
}
