// CUpdateWork: the run and the client programs: waiting for the installation's clients to
// end, the wait between the passes of a silent run, and the count of runs in the reset state.
#include <cwchar>

#include "CUpdateWork.h"
#include "ClientProcess.h"
#include "FileSystemUtil.h"
#include "LogFile.h"
#include "StateFiles.h"

bool CUpdateWork::CheckAfterWaitUpdate() {
  const char* where = "CUpdateDlg::CheckAfterWaitUpdate";
  // Trade-only runs, and runs that know no starting client image, never wait.
  if (m_opFile.m_bTradeOnly || m_strClientExePath.empty()) return true;
  for (;;) {
    const std::wstring client = m_opFile.GetClientExePath(m_strDir);
    const std::wstring trade = m_opFile.GetTradeExePath(m_strDir);
    // Each poll re-reads both paths and starts again from the main client. A path equal to the
    // starting client's own image is not waited on.
    if (!SamePathNoCase(client, m_strClientExePath)) {
      if (IsProcessRunning(client)) {
        m_timings.sleep(m_timings.otherClientPollMs);
        continue;
      }
      LogInfo(where, win32::FormatW(L"strClientExe:%s 已经退出", client.c_str()));
    }
    // When the trade path is the starting client itself, the wait ends once the main client is
    // done.
    if (SamePathNoCase(trade, m_strClientExePath)) return true;
    if (IsProcessRunning(trade)) {
      m_timings.sleep(m_timings.otherClientPollMs);
      continue;
    }
    LogInfo(where, win32::FormatW(L"strTradeClientExe:%s 已经退出", trade.c_str()));
    return true;
  }
}

void CUpdateWork::ProcessClientFailRunCount(const std::wstring& folder) {
  const char* where = "CUpdateDlg::ProcessClientFailRunCount";
  if (!m_opFile.IsResetVersion(folder)) return;
  // Each run in the reset state adds one. At 3 the data folder is deleted and the count goes back
  // to 0, so a stored 2 leads to deletion on this run.
  const int runs = ReadMainbinFailStartupCount(folder) + 1;
  WriteMainbinFailStartupCount(folder, runs);
  if (runs < 3) return;
  LogInfo(where, L"客户端升级失败达到3次, 清空data目录");
  m_opFile.DeleteDirectory(folder + L"\\data");
  WriteMainbinFailStartupCount(folder, 0);
}

bool CUpdateWork::WaitForLoop(const std::wstring& baseMarker, bool& stop) {
  const char* where = "CUpdateDlg::WaitForLoop";
  stop = false;
  StatusAt(where, L"等候下次查询...");
  const DWORD start = m_timings.now();
  long long seconds = std::wcstoll(m_opFile.m_strReCheckTime.c_str(), nullptr, 10);
  // A text that is not a number, or is below 1, falls back to the server's minutes. For example,
  // "0" with 5 minutes gives 300 s; with no server minutes it gives 1200 s.
  if (seconds < 1) seconds = m_opFile.m_nServerCheckMinutes >= 1 ? m_opFile.m_nServerCheckMinutes * 60LL : 1200;
  LogInfo(where,
          win32::FormatW(L"本次循环等待时间:%d分%d秒", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60)));
  while (m_timings.now() - start < seconds * 1000) {
    // This handles the moment the watch cleared the client pid, once, because the original pid is
    // then reset. Returning with stop false runs one more pass.
    if (m_nOrigClientPid != 0 && m_nClientPid == 0) {
      m_nOrigClientPid = 0;
      if (m_opFile.IsAbnormalExitMainExe() && (!PathExists(baseMarker) || m_opFile.IsErrorExitLiveUpdateId())) {
        LogInfo(where, L"检测到程序非正常退出，继续执行一次升级逻辑");
        return true;
      }
    }
    // With no client left, or a visible window, the run ends rather than waiting out the interval.
    if (m_nClientPid == 0 || !IsHiddenMode()) {
      StatusAt(where, L"无需升级。clientProcessId=0或者非静默，不进行等待。");
      stop = true;
      return true;
    }
    m_timings.sleep(m_timings.clientPollMs);
  }
  return true;
}
