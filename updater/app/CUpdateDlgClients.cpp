// The update window's hold on the client programs: ending them, starting the quotes client
// when a run ends, and telling the starting client that a new version is downloaded.
#include "CUpdateDlg.h"

#include "ClientProcess.h"
#include "LogFile.h"
#include "PathUtil.h"
#include "StateFiles.h"
#include "UpdateMessages.h"
#include "FileSystemUtil.h"

bool CUpdateDlg::IsMainClientAlive() const {
  if (m_nClientPid <= 0) return false;
  if (!m_hClientProcess) return IsProcessAlive(m_nClientPid);
  DWORD code = 0;
  return GetExitCodeProcess(m_hClientProcess, &code) && code == STILL_ACTIVE;
}

void CUpdateDlg::KillClientProc() {
  const char* where = "CUpdateDlg::KillClientProc";
  const int clientPid = m_nClientPid;
  if (clientPid == 0) return;
  // A process named on the command line is ended only when it is the installation's client.
  const bool byId = m_bClientTrusted && clientPid > 0;
  if (m_opFile.m_bTradeOnly) {
    if (!byId) return;
    KillChildProcesses(static_cast<DWORD>(clientPid), L"KWWeb.exe");
    KillChildProcesses(static_cast<DWORD>(clientPid), L"KTWeb.exe");
    EndProcessById(clientPid);
    return;
  }
  const std::wstring client = m_opFile.GetClientExePath(m_strDir);
  std::wstring trade = m_opFile.GetTradeExePath(m_strDir);
  const std::wstring self = GetModulePath();

  LogInfo(where, L"关闭KWChrome进程:" + m_strDir + L"\\KWWeb.exe");
  KillProcessByPath(m_strDir + L"\\KWWeb.exe");
  LogInfo(where, L"关闭KTChrome进程:" + m_strDir + L"\\KTWeb.exe");
  KillProcessByPath(m_strDir + L"\\KTWeb.exe");
  if (!SamePathNoCase(client, self)) {
    if (!SamePathNoCase(client, m_strDir)) {
      LogInfo(where, L"关闭ClientExe:" + client);
      KillProcessByPath(client);
    } else {
      LogInfo(where, L"ClientExe路径为空，通过进程ID号杀进程:" + client);
      if (byId) EndProcessById(clientPid);
    }
  }
  if (!SamePathNoCase(trade, self)) {
    if (trade == m_strDir) {
      LogInfo(where, L"TradeClientexe路径为空，使用常量:" + trade);
      trade = m_strDir + L"\\dealhost.exe";
    }
    LogInfo(where, L"关闭TradeClientExe:" + trade);
    KillProcessByPath(trade);
  }
}

bool CUpdateDlg::RunClientApp() {
  const char* where = "CUpdateDlg::RunClientApp";
  if (m_bForceAnnounced || m_bNeedRepair) return false;
  if (!m_hInstanceMutex) return false;
  // Only the first call gets this far; the next updater may start from here on.
  CloseHandle(m_hInstanceMutex);
  m_hInstanceMutex = nullptr;
  if (IsHiddenMode()) {
    LogInfo(where, L"升级界面隐藏，不启动客户端");
    return false;
  }
  if (ReadLiveUpdateFlag(m_strDir) != UpdateFlag_None) return false;
  if (PathExists(m_strDir + L"\\update" + L"\\ferrowin.rcd")) {
    LogInfo(where, L"升级需要回滚，不启动客户端");
    return false;
  }
  if (m_opFile.IsClientForbidden(m_strDir)) {
    LogInfo(where, L"客户端处于禁用状态，不启动");
    return false;
  }
  if (m_opFile.IsResetVersion(m_strDir)) {
    LogInfo(where, L"客户端版本号处于重置状态，不启动");
    return false;
  }
  if (m_opFile.RunClientApp(m_strDir, m_strClientExeName)) return true;
  LogError(where, SetStatusText(L"启动客户端失败！"));
  return false;
}

void CUpdateDlg::PostMsgDownFinishFlag() {
  const char* where = "CUpdateDlg::PostMsgDownFinishFlag";
  const int clientPid = m_nOrigClientPid;
  if (clientPid == 0) {
    LogInfo(where, L"主客户端进程ID=0，不发送消息");
    return;
  }
  const wchar_t* title = m_opFile.m_bTradeOnly ? L"青川证券交易" : L"青川终端";
  for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, title); window;
       window = FindWindowExW(nullptr, window, nullptr, title)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (clientPid <= 0 || owner != static_cast<DWORD>(clientPid)) continue;
    // The client's splash bears the same title and refuses the message: only a post that
    // succeeds reached the main window.
    if (::PostMessageW(window, WM_CLIENT_DOWNFINISH, 1, 0)) {
      LogInfo(where, L"已发送下载完成标记消息");
      return;
    }
  }
  SetTimer(kDownFinishRetryTimer, 5000);
  LogInfo(where, L"未找到接受消息的主客户端窗口");
}
