// The update worker: one run per updater start, on its own thread. The run (CUpdateWork)
// talks to the window only through window messages; sent ones block it until the window has
// handled them, so every box the run needs is shown on the window's thread.
#include "CUpdateDlg.h"

#include "CMutexHelper.h"
#include "FileSystemUtil.h"
#include "LogFile.h"
#include "UpdateMessages.h"

UINT CUpdateDlg::WorkThreadFunc(LPVOID param) {
  auto* dialog = static_cast<CUpdateDlg*>(param);
  const bool result = dialog->DoWork();
  if (result) dialog->CheckIsNeedRepair();
  CMutexHelper& helper = CMutexHelper::GetInstance();
  if (helper.IsLocked()) {
    LogInfo("CUpdateDlg::WorkThreadFunc", L"准备解锁互斥量，工作线程WorkThreadFunc退出.");
    helper.UnLock();
  } else {
    LogInfo("CUpdateDlg::WorkThreadFunc", L"互斥量不存在，无需解锁.");
  }
  dialog->SendMessage(WM_UPDATE_DONE, result ? 1 : 0, 0);
  // Only now: the window's handler of the end still saw the run as busy.
  dialog->m_bBusy = false;
  return 0;
}
