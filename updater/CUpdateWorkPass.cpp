// The update run on the worker thread: settle what an earlier run left, then passes of ask,
// list, choose, download, wait for the clients, stage, lock and install, rolling back a
// failed install. Every outcome goes into LIVEUPDATE_FLAG, the upgrade report's steps and
// the log; the window hears of it through the work object's notifications.
//
// LIVEUPDATE_FLAG as the run leaves it: 1 once packages are downloaded, 3 from just before
// the client lock, 0 after an install or a roll-back, 2 when an install cannot be settled
// or staged. A run that finds 3 at its start writes nothing until its install succeeds: the
// installation must stay marked for a full update until then.
#include <cstdio>
#include <cwchar>
#include <vector>

#include "CMutexHelper.h"
#include "CNet.h"
#include "CUpdateWork.h"
#include "ClientProcess.h"
#include "FileSystemUtil.h"
#include "FlushModuleVolume.h"
#include "InstallConfig.h"
#include "InstallRecord.h"
#include "LogFile.h"
#include "PacksHeader.h"
#include "PathUtil.h"
#include "StateFiles.h"
#include "UpdateMessages.h"

namespace {

constexpr char kTagWork[] = "CUpdateDlg::DoWork";

}  // namespace

std::atomic<bool> g_bAnnounceFirstPass{true};

int CUpdateWork::ElapsedMs(DWORD since) const { return static_cast<int>(m_timings.now() - since); }

void CUpdateWork::Status(const std::wstring& text) { StatusAt(kTagWork, text); }

void CUpdateWork::StatusError(const std::wstring& text) { StatusAt(kTagWork, text, true); }

void CUpdateWork::StatusAt(const char* where, const std::wstring& text, bool error) {
  SendUpdateStatus(text);
  if (error) LogError(where, text);
  else LogInfo(where, text);
}

void CUpdateWork::WriteFlagUnlessInstalling(int flag0, int value) {
  if (flag0 != UpdateFlag_Installing) WriteLiveUpdateFlag(m_strDir, value);
}

// A failed step is reported (and the log offered for upload) unless the session is ending.
void CUpdateWork::RecordFailedStep(int code, DWORD since) {
  if (m_opFile.m_bSessionEnding) return;
  m_opFile.AddUpgradeStep(code, false, ElapsedMs(since));
  SetUploadLogFlag(m_strDir);
}

bool CUpdateWork::DoWork() {
  ShowSkipButton(true);
  RunPaths paths;
  paths.updateDir = m_strDir + L"\\update";
  paths.unzipDir = paths.updateDir + L"\\unzip";
  paths.readyDir = paths.updateDir + L"\\ready";
  paths.proxyFile = m_strDir + L"\\config\\LogonUserSetProxy.xml";
  paths.baseMarker = m_strDir + L"\\update.ini";
  paths.listFile = paths.updateDir + L"\\servicepacksNum.xml";
  paths.recordFile = paths.updateDir + L"\\ferrowin.rcd";
  const int flag0 = ReadLiveUpdateFlag(m_strDir);

  bool endRun = false;
  const bool settled = SettlePreviousRun(paths, flag0, endRun);
  if (endRun) return settled;

  ShowSkipButton(true);
  CNet net(m_netTimeouts);
  bool result = true;
  for (bool first = true;; first = false) {
    if (!first) {
      bool stop = false;
      WaitForLoop(paths.baseMarker, stop);
      if (stop) break;
    }
    if (RunUpdatePass(net, paths, flag0, result) == PassEnd::EndRun) break;
  }
  return result;
}

// Steps before the first pass. endRun: the run ends here with the returned result.
bool CUpdateWork::SettlePreviousRun(const RunPaths& paths, int flag0, bool& endRun) {
  endRun = true;
  if (flag0 == UpdateFlag_Installing) {
    // The install was interrupted where its record cannot be trusted: a full update follows.
    ClearReadOnly(paths.recordFile);
    DeleteFileW(paths.recordFile.c_str());
    m_opFile.DeleteForbidFiles(m_strDir);
  }
  bool rolledBack = true;
  if (!ProcessRcdFile(paths.recordFile, m_strDir, rolledBack)) {
    if (!m_opFile.m_bSessionEnding) {
      WriteLiveUpdateFlag(m_strDir, UpdateFlag_FullUpdate);
      SetUploadLogFlag(m_strDir);
    }
    LogError(kTagWork, L"处理记录文件失败！");
    return false;
  }
  if (flag0 != UpdateFlag_Installing) WriteLiveUpdateFlag(m_strDir, UpdateFlag_None);
  if (rolledBack) return true;

  m_opFile.AddUpgradeStep(UpgradeStep_RunBegin, true, 0);
  ProcessClientFailRunCount(m_strDir);
  const std::wstring selfBackup = GetModulePath() + L".oldbak";
  ClearReadOnly(selfBackup);
  DeleteFileW(selfBackup.c_str());
  m_opFile.DeleteClientBackups(m_strDir);
  endRun = false;
  return true;
}

CUpdateWork::PassEnd CUpdateWork::RunUpdatePass(CNet& net, const RunPaths& paths, int flag0, bool& result) {
  net.SetProxy(paths.proxyFile);
  Status(L"检测更新，请稍候...");
  CreateDirectoryTree(paths.updateDir);

  PassState pass;
  std::wstring target;
  if (!IsPassPermitted(net, paths, target)) return PassEnd::NextPass;
  pass.base = m_opFile.ChoosePacksBaseUrl(target);
  if (FetchList(net, paths, pass, result) == PassEnd::EndRun) return PassEnd::EndRun;

  if (!PathExists(paths.baseMarker)) {
    HANDLE marker =
        CreateFileW(paths.baseMarker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  const bool need = m_opFile.GetNeedPackFiles(paths.listFile, paths.baseMarker, pass.packs, pass.online, pass.installed,
                                              pass.forcedList, pass.versionId);
  RecordPassChoice(pass, need);
  if (!need) {
    Status(L"删除临时文件...");
    m_opFile.ClearUpdateDir(paths.updateDir);
    Status(L"无需升级。");
    if (!IsHiddenMode()) {
      result = true;
      return PassEnd::EndRun;
    }
    g_bAnnounceFirstPass = false;
    m_opFile.PostProgress(0);
    return PassEnd::NextPass;
  }

  if (m_bForceUpgrade || (pass.forcedList && !pass.packs.empty())) AnnounceForcedUpdate(pass);
  if (Download(net, paths, pass, flag0, result) == PassEnd::EndRun) return PassEnd::EndRun;

  ShowSkipButton(false);
  Status(L"等待客户端退出...");
  m_opFile.PostProgress(0);
  WaitForClientsToEnd();
  if (IsHiddenMode()) {
    // Still beside no user: the packages wait in the update folder for the next start.
    Status(L"文件已下载好，下次启动升级。");
    result = true;
    return PassEnd::EndRun;
  }
  if (!PassWriteTest()) {
    m_bNoWriteRight = true;
    Status(L"系统权限不足。");
    result = false;
    return PassEnd::EndRun;
  }
  if (!CMutexHelper::GetInstance().IsLocked()) {
    Status(L"创建互斥对象,禁止主程序启动.");
    CMutexHelper::GetInstance().DoLock(BuildUpdatingMutexNameForDir(m_strDir));
  }
  return StageAndInstall(paths, pass, flag0, result);
}

// The upgrade report's view of the pass: the ids compared and whether there is something to install.
void CUpdateWork::RecordPassChoice(const PassState& pass, bool need) {
  char id[32];
  std::snprintf(id, sizeof id, "%lld", pass.online.first);
  m_opFile.m_strTargetVersion = id;
  std::snprintf(id, sizeof id, "%lld", pass.installed.first);
  m_opFile.m_strInstalledVersion = id;
  m_opFile.m_bNeedUpgrade = need;
  m_opFile.m_nTotalSpendTime = 0;
  m_opFile.AddUpgradeStep(UpgradeStep_UpdateChoice, pass.online.first != 0, 0);
}

// The chosen packages into the update folder. EndRun: the run ends with result.
CUpdateWork::PassEnd CUpdateWork::Download(CNet& net, const RunPaths& paths, PassState& pass, int flag0, bool& result) {
  const std::wstring stamp = win32::FormatW(L"%s.%lld", pass.versionId.c_str(), pass.online.first);
  Status(L"下载升级文件，请稍候...");
  const DWORD downloadStart = m_timings.now();
  if (!DowndloadZipFiles(net, pass.resolved, pass.base, paths.updateDir, pass.packs, pass.archives, stamp)) {
    if (m_bCancel) {
      LogInfo(kTagWork, L"取消下载:" + pass.base + L"/force_servicepack.xml");
    } else {
      StatusError(L"下载文件失败,升级程序退出！");
      RecordFailedStep(UpgradeStep_PackageDownload, downloadStart);
    }
    result = false;
    return PassEnd::EndRun;
  }
  WriteFlagUnlessInstalling(flag0, UpdateFlag_NeedInstall);
  m_opFile.AddUpgradeStep(UpgradeStep_PackageDownload, true, ElapsedMs(downloadStart));
  Status(L"升级文件已下载好。");
  return PassEnd::NextPass;
}

// The permission step: the target path (empty: the configured package server), or false
// when this pass is not permitted and the run waits for the next.
bool CUpdateWork::IsPassPermitted(CNet& net, const RunPaths& paths, std::wstring& target) {
  target.clear();
  if (!m_opFile.m_bUpdateControl || m_opFile.IsSwitchToOldUpdateLogic()) return true;
  if (RequestUpgrade(net, m_opFile.m_strSystemUpgradeUrl, target, paths.listFile)) {
    if (target.empty()) LogInfo(kTagWork, L"请求失败,用旧版路径 检测升级");
    return true;
  }
  if (m_opFile.m_bFullUpdate) {
    target = win32::FormatW(L"%s/%s/%s", m_opFile.m_strClientType.c_str(), m_opFile.m_strProductVersion.c_str(),
                            m_opFile.m_bGrayScaleUser ? L"gray" : L"release");
    LogInfo(kTagWork, L"请求许可失败，但初始化版本号为0或者update.ini为空, 进行必要升级！Target:" + target);
    return true;
  }
  LogInfo(kTagWork, L"等待下次查询许可:" + m_opFile.m_strSystemUpgradeUrl);
  return false;
}

// The forced list, else the normal list, into the list file. EndRun: the run ends with result.
CUpdateWork::PassEnd CUpdateWork::FetchList(CNet& net, const RunPaths& paths, PassState& pass, bool& result) {
  const DWORD listStart = m_timings.now();
  switch (FetchPacksList(net, pass.base, paths.listFile, pass.resolved)) {
    case PackListFetch_Cancelled: result = false; return PassEnd::EndRun;
    case PackListFetch_Failed: {
      const std::wstring url = pass.base + L"/servicepacksNum.xml";
      SendUpdateStatus(L"下载升级列表失败！");
      if (m_bCancel) {
        LogInfo(kTagWork, L"取消下载:" + url);
      } else {
        LogError(kTagWork, L"下载失败:" + url);
        RecordFailedStep(UpgradeStep_ListDownload, listStart);
      }
      result = false;
      return PassEnd::EndRun;
    }
    case PackListFetch_Forced: pass.forcedList = true; break;
    case PackListFetch_Normal: break;
  }
  m_opFile.AddUpgradeStep(UpgradeStep_ListDownload, true, ElapsedMs(listStart));
  return PassEnd::NextPass;
}

void CUpdateWork::AnnounceForcedUpdate(const PassState& pass) {
  const int force = m_bForceUpgrade ? 2 : pass.packs.front().force;
  const bool announce = force == 1 || (force == 2 && g_bAnnounceFirstPass);
  std::wstring line = win32::FormatW(L"Force=%d,", force);
  if (m_bForceUpgrade) line += L" 升级许可要求强制升级。";
  if (force == 1) line += L"立刻提示升级。";
  else if (force == 2 && announce) line += L"且首次启动，立刻升级。";
  else line += L"静默下载线上安装包。";
  LogInfo(kTagWork, line);
  if (!announce) return;
  AnnounceForcedRestart(force);
  m_bForceAnnounced = true;
}

// The starting client first (the window's watch clears its id when its process has ended),
// then the installation's other clients.
void CUpdateWork::WaitForClientsToEnd() {
  while (m_nClientPid != 0) m_timings.sleep(m_timings.clientPollMs);
  CheckAfterWaitUpdate();
}

// Whether the installation folder takes new files at all.
bool CUpdateWork::PassWriteTest() {
  const std::wstring probe = m_strDir + L"\\ferrowin_sys.exe";
  ClearReadOnly(probe);
  FILE* file = _wfopen(probe.c_str(), L"wb");
  if (!file) return false;
  std::fclose(file);
  DeleteFileW(probe.c_str());
  return true;
}
