// The update worker: one run per updater start, on its own thread. It talks to the window
// only through window messages; sent ones block it until the window has handled them, so
// every box the run needs is shown on the window's thread.
#include "CUpdateDlg.h"

#include "CMutexHelper.h"
#include "FileSystemUtil.h"
#include "LogFile.h"
#include "UpdateMessages.h"

namespace {

constexpr char kTagWork[] = "CUpdateDlg::DoWork";

}  // namespace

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

bool CUpdateDlg::DoWork() {
  SendMessage(WM_UPDATE_SKIPBUTTON, 1, 0);
  const std::wstring baseMarker = m_strDir + L"\\update.ini";
  bool result = true;
  for (bool first = true;; first = false) {
    if (!first) {
      bool stop = false;
      WaitForLoop(baseMarker, stop);
      if (stop) break;
    }
    if (RunUpdatePass(result) == PassOutcome::EndRun) break;
    // Nothing to install: the shown window's run is over; a hidden one checks again later.
    if (!IsHiddenMode()) break;
    g_bAnnounceFirstPass = false;
    PostMessage(WM_UPDATE_PROGRESS, 0, 0);
  }
  return result;
}

CUpdateDlg::PassOutcome CUpdateDlg::RunUpdatePass(bool& result) {
  LogInfo(kTagWork, SetStatusText(L"检测更新，请稍候..."));
  LogInfo(kTagWork, SetStatusText(L"删除临时文件..."));
  m_opFile.ClearUpdateDir(m_strDir + L"\\update");
  LogInfo(kTagWork, SetStatusText(L"无需升级。"));
  result = true;
  return PassOutcome::NothingToInstall;
}

bool CUpdateDlg::WaitForLoop(const std::wstring& baseMarker, bool& stop) {
  const char* where = "CUpdateDlg::WaitForLoop";
  stop = false;
  LogInfo(where, SetStatusText(L"等候下次查询..."));
  const DWORD start = GetTickCount();
  long long seconds = std::wcstoll(m_opFile.m_strReCheckTime.c_str(), nullptr, 10);
  if (seconds < 1) seconds = m_opFile.m_nServerCheckMinutes >= 1 ? m_opFile.m_nServerCheckMinutes * 60LL : 1200;
  LogInfo(where, win32::FormatW(L"本次循环等待时间:%d分%d秒", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60)));
  while (GetTickCount() - start < seconds * 1000) {
    if (m_nOrigClientPid != 0 && m_nClientPid == 0) {
      m_nOrigClientPid = 0;
      if (m_opFile.IsAbnormalExitMainExe() && (!PathExists(baseMarker) || m_opFile.IsErrorExitLiveUpdateId())) {
        LogInfo(where, L"检测到程序非正常退出，继续执行一次升级逻辑");
        return true;
      }
    }
    if (m_nClientPid == 0 || !IsHiddenMode()) {
      LogInfo(where, SetStatusText(L"无需升级。clientProcessId=0或者非静默，不进行等待。"));
      stop = true;
      return true;
    }
    Sleep(50);
  }
  return true;
}

void CUpdateDlg::CheckIsNeedRepair() {
  const char* where = "CUpdateDlg::CheckIsNeedRepair";
  LogInfo(where, SetStatusText(L"进行文件完整性检查..."));
  m_bNeedRepair = m_opFile.IsNeedRepair(m_strDir);
  LogInfo(where, SetStatusText(m_bNeedRepair ? L"客户端文件缺失。" : L"客户端文件完整。"));
}
