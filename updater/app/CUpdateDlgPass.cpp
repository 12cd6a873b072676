// The update run on the worker thread: settle what an earlier run left, then passes of ask,
// list, choose, download, wait for the clients, stage, lock and install, rolling back a
// failed install. Every outcome goes into LIVEUPDATE_FLAG, the upgrade report's steps and
// the log; the window hears of it through sent and posted messages.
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
#include "CUpdateDlg.h"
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

// Log tag for every step of the run. Each line logged through Status or StatusError also reaches
// the window's status label.
constexpr char kTagWork[] = "CUpdateDlg::DoWork";
// LockClients tries to lock the clients three times and sleeps 1500 ms after each failure,
// including the last one, so a lock that never succeeds costs about 4.5 s of waiting.
constexpr int kLockAttempts = 3;
constexpr DWORD kLockRetryMs = 1500;
// Poll interval while WaitForClientsToEnd waits for the window's client watch to clear
// m_nClientPid.
constexpr DWORD kClientPollMs = 50;
constexpr DWORD kOtherClientPollMs = 200;

// The DWORD subtraction survives tick-count wrap-around. For example, since 0xFFFFFF00 and a
// current tick of 0x100 give 0x200, which is 512 ms.
int ElapsedMs(DWORD since) { return static_cast<int>(GetTickCount() - since); }

// Compares whole paths with case ignored, so C:\A\x.exe and c:\a\X.EXE count as the same client.
bool SameTextNoCase(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

// The fixed places of a run inside the installation.
struct CUpdateDlg::RunPaths {
  // Filled once in DoWork and passed unchanged to every pass and step.
  std::wstring updateDir, unzipDir, readyDir, proxyFile, baseMarker, listFile, recordFile;
};

// What one pass has learnt so far.
struct CUpdateDlg::PassState {
  std::wstring base;       // package server base address
  std::wstring resolved;   // address found by the list's name-resolution fallback
  bool forcedList = false;
  std::vector<PackInfo> packs;
  std::vector<std::wstring> archives;
  // Only .first of each pair is read here. It is printed as the target or installed version, and
  // online.first being nonzero marks the choice step as successful.
  std::pair<long long, long long> online{0, 0}, installed{0, 0};
  std::wstring versionId;
};

// Shows the text and logs it as info. SetStatusText hands the text back so it can be logged in the
// same line.
void CUpdateDlg::Status(const std::wstring& text) { LogInfo(kTagWork, SetStatusText(text)); }

void CUpdateDlg::StatusError(const std::wstring& text) { LogError(kTagWork, SetStatusText(text)); }

void CUpdateDlg::SendUpdateStatus(const std::wstring& text) { SetStatusText(text); }

// flag0 is the flag as read at the start of the run. When it was 3, every write through here is
// skipped, so only Install's direct write can clear the mark.
void CUpdateDlg::WriteFlagUnlessInstalling(int flag0, int value) {
  if (flag0 != UpdateFlag_Installing) WriteLiveUpdateFlag(m_strDir, value);
}

// A failed step is reported (and the log offered for upload) unless the session is ending.
void CUpdateDlg::RecordFailedStep(int code, DWORD since) {
  if (m_opFile.m_bSessionEnding) return;
  m_opFile.AddUpgradeStep(code, false, ElapsedMs(since));
  SetUploadLogFlag(m_strDir);
}

// The SendMessage calls block the worker until the window has handled them, so the skip button is
// shown before any settling or network work begins.
bool CUpdateDlg::DoWork() {
  SendMessage(WM_UPDATE_SKIPBUTTON, 1, 0);
  RunPaths paths;
  paths.updateDir = m_strDir + L"\\update";
  paths.unzipDir = paths.updateDir + L"\\unzip";
  paths.readyDir = paths.updateDir + L"\\ready";
  paths.proxyFile = m_strDir + L"\\config\\LogonUserSetProxy.xml";
  paths.baseMarker = m_strDir + L"\\update.ini";
  paths.listFile = paths.updateDir + L"\\servicepacksNum.xml";
  paths.recordFile = paths.updateDir + L"\\ferrowin.rcd";
  // Read only once. Later writes are decided by this start value, not by whatever the flag file
  // holds at that moment.
  const int flag0 = ReadLiveUpdateFlag(m_strDir);

  bool endRun = false;
  // The roll-back or clean-up of an earlier run comes first. When it ends the run, no pass is made
  // and no list is fetched.
  const bool settled = SettlePreviousRun(paths, flag0, endRun);
  if (endRun) return settled;

  SendMessage(WM_UPDATE_SKIPBUTTON, 1, 0);
  CNet net;
  bool result = true;
  // The first pass starts at once. Each later pass first waits in WaitForLoop, and a stop there
  // ends the run with the result the last pass left.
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
bool CUpdateDlg::SettlePreviousRun(const RunPaths& paths, int flag0, bool& endRun) {
  // Set to true up front so every early return below ends the run. Only the path that reaches the
  // passes clears it.
  endRun = true;
  if (flag0 == UpdateFlag_Installing) {
    // The install was interrupted where its record cannot be trusted: a full update follows.
    ClearReadOnly(paths.recordFile);
    // With the record gone, ProcessRcdFile finds nothing to process and reports success without a
    // roll-back, so the run goes on to a pass.
    DeleteFileW(paths.recordFile.c_str());
    m_opFile.DeleteForbidFiles(m_strDir);
  }
  // Going in, true asks ProcessRcdFile to report a roll-back. Coming out, true means an unfinished
  // install was restored, and the run then ends here without a pass.
  bool rolledBack = true;
  if (!ProcessRcdFile(paths.recordFile, m_strDir, rolledBack)) {
    if (!m_opFile.m_bSessionEnding) {
      // A record that could not be processed leaves the installation marked for a full update (2),
      // unless the session is ending.
      WriteLiveUpdateFlag(m_strDir, UpdateFlag_FullUpdate);
      SetUploadLogFlag(m_strDir);
    }
    LogError(kTagWork, L"处理记录文件失败！");
    return false;
  }
  if (flag0 != UpdateFlag_Installing) WriteLiveUpdateFlag(m_strDir, UpdateFlag_None);
  if (rolledBack) return true;

  // Only a run that goes on to its passes counts a failed start, deletes the old updater copy and
  // deletes the client backups.
  m_opFile.AddUpgradeStep(UpgradeStep_RunBegin, true, 0);
  ProcessClientFailRunCount(m_strDir);
  const std::wstring selfBackup = GetModulePath() + L".oldbak";
  ClearReadOnly(selfBackup);
  DeleteFileW(selfBackup.c_str());
  m_opFile.DeleteClientBackups(m_strDir);
  endRun = false;
  return true;
}

CUpdateDlg::PassEnd CUpdateDlg::RunUpdatePass(CNet& net, const RunPaths& paths, int flag0, bool& result) {
  // The proxy settings are read again on every pass, so a change between passes takes effect.
  net.SetProxy(paths.proxyFile);
  Status(L"检测更新，请稍候...");
  CreateDirectoryTree(paths.updateDir);

  PassState pass;
  std::wstring target;
  // A refused permission makes the loop wait for the next pass rather than end the run.
  if (!IsPassPermitted(net, paths, target)) return PassEnd::NextPass;
  pass.base = m_opFile.ChoosePacksBaseUrl(target);
  if (FetchList(net, paths, pass, result) == PassEnd::EndRun) return PassEnd::EndRun;

  if (!PathExists(paths.baseMarker)) {
    // CREATE_NEW creates an empty update.ini only if it is absent. A failure to create it is
    // ignored, and GetNeedPackFiles still gets the path.
    HANDLE marker = CreateFileW(paths.baseMarker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  const bool need = m_opFile.GetNeedPackFiles(paths.listFile, paths.baseMarker, pass.packs, pass.online,
                                              pass.installed, pass.forcedList, pass.versionId);
  char id[32];
  // A long long needs at most 20 characters, so 32 bytes always hold it with its terminator.
  std::snprintf(id, sizeof id, "%lld", pass.online.first);
  m_opFile.m_strTargetVersion = id;
  std::snprintf(id, sizeof id, "%lld", pass.installed.first);
  m_opFile.m_strInstalledVersion = id;
  m_opFile.m_bNeedUpgrade = need;
  m_opFile.m_nTotalSpendTime = 0;
  m_opFile.AddUpgradeStep(UpgradeStep_UpdateChoice, pass.online.first != 0, 0);

  if (!need) {
    Status(L"删除临时文件...");
    m_opFile.ClearUpdateDir(paths.updateDir);
    Status(L"无需升级。");
    // Shown to a user, a pass that finds nothing to do ends the run successfully. When hidden, it
    // clears the first-pass flag, resets the percent to 0 and keeps looping.
    if (!IsHiddenMode()) {
      result = true;
      return PassEnd::EndRun;
    }
    g_bAnnounceFirstPass = false;
    PostMessage(WM_UPDATE_PROGRESS, 0, 0);
    return PassEnd::NextPass;
  }

  // The package stamp joins the version id and the online version. For example, id V and version
  // 305 give V.305.
  const std::wstring stamp = win32::FormatW(L"%s.%lld", pass.versionId.c_str(), pass.online.first);
  // AnnounceForcedUpdate reads packs.front() only when m_bForceUpgrade is false, and in that case
  // this condition has already ensured the list is not empty.
  if (m_bForceUpgrade || (pass.forcedList && !pass.packs.empty())) AnnounceForcedUpdate(pass);

  Status(L"下载升级文件，请稍候...");
  const DWORD downloadStart = GetTickCount();
  if (!DowndloadZipFiles(net, pass.resolved, pass.base, paths.updateDir, pass.packs, pass.archives, stamp)) {
    // A cancel comes from the skip button or from the hidden window's client watch. It is logged
    // but not recorded as a failed step.
    if (m_bCancel) {
      LogInfo(kTagWork, L"取消下载:" + pass.base + L"/force_servicepack.xml");
    } else {
      StatusError(L"下载文件失败,升级程序退出！");
      RecordFailedStep(UpgradeStep_PackageDownload, downloadStart);
    }
    result = false;
    return PassEnd::EndRun;
  }
  // Flag 1 tells the next start that packages are waiting in the update folder.
  WriteFlagUnlessInstalling(flag0, UpdateFlag_NeedInstall);
  m_opFile.AddUpgradeStep(UpgradeStep_PackageDownload, true, ElapsedMs(downloadStart));
  Status(L"升级文件已下载好。");

  // The skip button is hidden while the run waits for the clients to end, because from here on the
  // run must reach its install or its end.
  SendMessage(WM_UPDATE_SKIPBUTTON, 0, 0);
  Status(L"等待客户端退出...");
  PostMessage(WM_UPDATE_PROGRESS, 0, 0);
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
  // The updating mutex stops a client from starting during staging and install. It is taken once
  // per process, since later passes find it already locked.
  if (!CMutexHelper::GetInstance().IsLocked()) {
    Status(L"创建互斥对象,禁止主程序启动.");
    CMutexHelper::GetInstance().DoLock(BuildUpdatingMutexName());
  }
  return StageAndInstall(paths, pass, flag0, result);
}

// The permission step: the target path (empty: the configured package server), or false
// when this pass is not permitted and the run waits for the next.
bool CUpdateDlg::IsPassPermitted(CNet& net, const RunPaths& paths, std::wstring& target) {
  target.clear();
  // Without update control, or with the old logic, every pass is permitted and the target stays
  // empty.
  if (!m_opFile.m_bUpdateControl || m_opFile.IsSwitchToOldUpdateLogic()) return true;
  if (RequestUpgrade(net, m_opFile.m_strSystemUpgradeUrl, target, paths.listFile)) {
    if (target.empty()) LogInfo(kTagWork, L"请求失败,用旧版路径 检测升级");
    return true;
  }
  if (m_opFile.m_bFullUpdate) {
    // When a full update is needed but permission failed, the target is built as client type,
    // product version and channel. For example, a gray-scale user gets type/version/gray.
    target = win32::FormatW(L"%s/%s/%s", m_opFile.m_strClientType.c_str(), m_opFile.m_strProductVersion.c_str(),
                            m_opFile.m_bGrayScaleUser ? L"gray" : L"release");
    LogInfo(kTagWork, L"请求许可失败，但初始化版本号为0或者update.ini为空, 进行必要升级！Target:" + target);
    return true;
  }
  LogInfo(kTagWork, L"等待下次查询许可:" + m_opFile.m_strSystemUpgradeUrl);
  return false;
}

// The forced list, else the normal list, into the list file. EndRun: the run ends with result.
CUpdateDlg::PassEnd CUpdateDlg::FetchList(CNet& net, const RunPaths& paths, PassState& pass, bool& result) {
  const DWORD listStart = GetTickCount();
  // A cancelled fetch ends the run quietly. A failed fetch is reported unless it came from a
  // cancel. A forced list marks the pass as forced.
  switch (FetchPacksList(net, pass.base, paths.listFile, pass.resolved)) {
    case PackListFetch_Cancelled:
      result = false;
      return PassEnd::EndRun;
    case PackListFetch_Failed: {
      const std::wstring url = pass.base + L"/servicepacksNum.xml";
      // Passing a literal's address works here because SendMessage returns only after the label
      // has copied the text.
      SendMessage(WM_UPDATE_STATUS, reinterpret_cast<WPARAM>(L"下载升级列表失败！"), 0);
      if (m_bCancel) {
        LogInfo(kTagWork, L"取消下载:" + url);
      } else {
        LogError(kTagWork, L"下载失败:" + url);
        RecordFailedStep(UpgradeStep_ListDownload, listStart);
      }
      result = false;
      return PassEnd::EndRun;
    }
    case PackListFetch_Forced:
      pass.forcedList = true;
      break;
    case PackListFetch_Normal:
      break;
  }
  m_opFile.AddUpgradeStep(UpgradeStep_ListDownload, true, ElapsedMs(listStart));
  return PassEnd::NextPass;
}

void CUpdateDlg::AnnounceForcedUpdate(const PassState& pass) {
  // A forced upgrade counts as force 2 whatever the list says; otherwise the first pack's force
  // applies.
  const int force = m_bForceUpgrade ? 2 : pass.packs.front().force;
  // Force 1 is always announced, but force 2 only while g_bAnnounceFirstPass holds. For example,
  // force 2 after a hidden pass that found nothing is not announced and only downloads silently.
  const bool announce = force == 1 || (force == 2 && g_bAnnounceFirstPass);
  std::wstring line = win32::FormatW(L"Force=%d,", force);
  if (m_bForceUpgrade) line += L" 升级许可要求强制升级。";
  if (force == 1) line += L"立刻提示升级。";
  else if (force == 2 && announce) line += L"且首次启动，立刻升级。";
  else line += L"静默下载线上安装包。";
  LogInfo(kTagWork, line);
  if (!announce) return;
  // OnForceRestart then ends the client in hidden mode. m_bForceAnnounced stops RunClientApp from
  // starting the client and makes OnUpdateDone end the window.
  SendMessage(WM_UPDATE_FORCERESTART, 0, force);
  m_bForceAnnounced = true;
}

// The starting client first (the window's watch clears its id when its process has ended),
// then the installation's other clients.
void CUpdateDlg::WaitForClientsToEnd() {
  while (m_nClientPid != 0) Sleep(kClientPollMs);
  // The result is not checked, because CheckAfterWaitUpdate returns only once the other clients
  // have ended.
  CheckAfterWaitUpdate();
}

// Whether the installation folder takes new files at all.
bool CUpdateDlg::PassWriteTest() {
  // The probe is created empty and deleted again. Failing to open it is taken to mean the folder
  // cannot be written.
  const std::wstring probe = m_strDir + L"\\ferrowin_sys.exe";
  ClearReadOnly(probe);
  FILE* file = std::fopen(win32::ToNativePath(probe).c_str(), "wb");
  if (!file) return false;
  std::fclose(file);
  DeleteFileW(probe.c_str());
  return true;
}

CUpdateDlg::PassEnd CUpdateDlg::StageAndInstall(const RunPaths& paths, const PassState& pass, int flag0,
                                                bool& result) {
  Status(L"解压升级文件 开始...");
  const DWORD stageStart = GetTickCount();
  // A failed staging throws away the whole update folder, so the next start downloads the packages
  // again.
  if (!m_opFile.UpdateToReadyDir(pass.archives, m_strDir, paths.unzipDir, paths.readyDir)) {
    Status(L"删除临时文件...");
    m_opFile.ClearUpdateDir(paths.updateDir);
    StatusError(L"解压文件失败！");
    if (!m_opFile.m_bSessionEnding) {
      StatusError(L"解压文件失败,请重新启动客户端！");
      WriteFlagUnlessInstalling(flag0, UpdateFlag_FullUpdate);
      RecordFailedStep(UpgradeStep_Staging, stageStart);
    }
    result = false;
    return PassEnd::EndRun;
  }
  const int stageMs = ElapsedMs(stageStart);
  m_opFile.AddUpgradeStep(UpgradeStep_Staging, true, stageMs);
  LogInfo(kTagWork, win32::FormatW(L"解压升级文件 完成！ 耗时%dms", stageMs));
  SendMessage(WM_UPDATE_STATUS, reinterpret_cast<WPARAM>(L"解压升级文件 完成！"), 0);
  PostMessage(WM_UPDATE_PROGRESS, 50, 0);
  FlushModuleVolume();

  // A session that ends between staging and locking stops before the flag goes to 3, so the
  // installation is left unchanged.
  if (m_opFile.m_bSessionEnding) {
    Status(L"电脑注销，取消升级。");
    result = false;
    return PassEnd::EndRun;
  }
  Status(L"禁用客户端...");
  const DWORD lockStart = GetTickCount();
  // Flag 3 is written before the clients are locked. If the lock or install is cut off, the next
  // start therefore throws away the record and runs a full update.
  WriteFlagUnlessInstalling(flag0, UpdateFlag_Installing);
  if (!LockClients(paths)) {
    StatusError(L"权限不足，重命名失败！");
    // The lock failed before any file moved, so the flag returns to 1 and the staged packages stay
    // for the next try.
    WriteFlagUnlessInstalling(flag0, UpdateFlag_NeedInstall);
    RecordFailedStep(UpgradeStep_Install, lockStart);
    m_opFile.DeleteClientLeftovers(m_strDir);
    result = false;
    return PassEnd::EndRun;
  }
  result = Install(paths, flag0, lockStart);
  return PassEnd::EndRun;
}

bool CUpdateDlg::LockClients(const RunPaths& paths) {
  for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
    if (m_opFile.ForbidClientExe(m_strDir, paths.recordFile)) return true;
    Sleep(kLockRetryMs);
  }
  return false;
}

// Moves the staged files in; a failed install is rolled back from its record.
bool CUpdateDlg::Install(const RunPaths& paths, int flag0, DWORD lockStart) {
  Status(L"禁用客户端成功。");
  Status(L"升级更新，开始...");
  // The trade sub-programs are ended before their files are replaced.
  KillProcessByPath(m_strDir + L"\\KwTrade\\KwTrade.exe");
  KillProcessByPath(m_strDir + L"\\KwTrade\\DealUpdater.exe");
  const DWORD installStart = GetTickCount();
  LogInfo(kTagWork, L"更新升级文件到客户端 开始... 目录:" + m_strDir);

  if (!m_opFile.UpdateReadyToReal(paths.readyDir, m_strDir, paths.recordFile)) {
    // Marked -1 before the roll-back starts, so the failed install shows even if the roll-back
    // does not finish.
    m_opFile.WritePackageFinishFlag(m_strDir, L"INSTALLFINISH_FLAG", L"-1");
    WriteFlagUnlessInstalling(flag0, UpdateFlag_NeedInstall);
    LogInfo(kTagWork, L"更新文件失败，回滚 开始...");
    // Passed in as false, so ProcessRcdFile never reports a wanted roll-back here. Only its
    // success counts.
    bool rolledBack = false;
    bool result = ProcessRcdFile(paths.recordFile, m_strDir, rolledBack);
    if (result) {
      LogInfo(kTagWork, L"更新文件失败，回滚 成功！");
      WriteFlagUnlessInstalling(flag0, UpdateFlag_None);
    } else {
      LogInfo(kTagWork, L"更新文件失败，回滚 失败！");
      if (!m_opFile.m_bSessionEnding) WriteFlagUnlessInstalling(flag0, UpdateFlag_FullUpdate);
    }
    // The install step is recorded as failed even when the roll-back succeeds. The returned value
    // tells whether the files were restored.
    RecordFailedStep(UpgradeStep_Install, lockStart);
    return result;
  }

  LogInfo(kTagWork, win32::FormatW(L"更新升级文件到客户端 完成！ %dms", ElapsedMs(installStart)));
  LogInfo(kTagWork, L"更新安装包成功！写入INSTALLFINISH标记");
  m_opFile.WritePackageFinishFlag(m_strDir, L"INSTALLFINISH_FLAG", L"1");
  const DWORD cleanStart = GetTickCount();
  // This is the only write that clears flag 3. It bypasses WriteFlagUnlessInstalling because the
  // install has now succeeded.
  m_bForceAnnounced = false;
  WriteLiveUpdateFlag(m_strDir, UpdateFlag_None);
  // The install step's time runs from the lock, so it includes the retries in LockClients.
  m_opFile.AddUpgradeStep(UpgradeStep_Install, true, ElapsedMs(lockStart));
  LogInfo(kTagWork, L"删除临时文件 开始...");
  m_opFile.ClearUpdateDir(paths.updateDir);
  LogInfo(kTagWork, win32::FormatW(L"删除临时文件 完成！%dms", ElapsedMs(cleanStart)));
  Status(L"升级更新，完成!  ");
  return true;
}

bool CUpdateDlg::ProcessRcdFile(const std::wstring& recordPath, const std::wstring& folder, bool& rolledBack) {
  const char* where = "CUpdateDlg::ProcessRcdFile";
  // The incoming value says whether the caller wants a roll-back reported. The outgoing value
  // starts at false, so a missing record returns true with no roll-back.
  const bool wanted = rolledBack;
  rolledBack = false;
  if (!PathExists(recordPath)) return true;

  SendMessage(WM_UPDATE_SKIPBUTTON, 0, 0);
  // A complete record means the install finished, so only the backups are deleted. An incomplete
  // one means the originals are put back.
  const bool complete = IsRcdComplete(recordPath);
  LogInfo(where, SetStatusText(complete ? L"删除备份文件..." : L"恢复原文件..."));
  bool clientInRecord = false;
  if (!m_opFile.RecoverByRcd(recordPath, m_opFile.GetClientExePath(folder), clientInRecord)) {
    LogError(where, SetStatusText(complete ? L"删除备份文件失败！" : L"恢复原文件失败！"));
    return false;
  }
  if (!m_opFile.EnableClientExe(folder, complete && clientInRecord)) {
    LogError(where, SetStatusText(L"启用客户端文件失败！"));
    return false;
  }
  // The record is deleted only after recovery and re-enabling succeed. A failure leaves the record
  // for the next start to process again.
  ClearReadOnly(recordPath);
  DeleteFileW(recordPath.c_str());
  CheckIsNeedRepair();
  if (m_bNeedRepair) return false;
  if (m_opFile.IsResetVersion(folder)) {
    LogInfo(where, SetStatusText(L"需要重新升级，请重启客户端。"));
    return false;
  }
  LogInfo(where, SetStatusText(complete ? L"删除备份文件成功。" : L"恢复原文件成功。"));
  // For example, wanted true with an incomplete record gives rolledBack true. A complete record
  // never counts as a roll-back.
  if (wanted && !complete) rolledBack = true;
  return true;
}

bool CUpdateDlg::CheckAfterWaitUpdate() {
  const char* where = "CUpdateDlg::CheckAfterWaitUpdate";
  // When there is only a trade client, or no starting client path, the starting client was the
  // only one to wait for.
  if (m_opFile.m_bTradeOnly || m_strClientExePath.empty()) return true;
  for (;;) {
    // The paths are read again each round, and the loop sleeps 200 ms while the client or the
    // trade client differs from the starting one and is still running.
    const std::wstring client = m_opFile.GetClientExePath(m_strDir);
    const std::wstring trade = m_opFile.GetTradeExePath(m_strDir);
    if (!SameTextNoCase(client, m_strClientExePath)) {
      if (IsProcessRunning(client)) {
        Sleep(kOtherClientPollMs);
        continue;
      }
      LogInfo(where, win32::FormatW(L"strClientExe:%s 已经退出", client.c_str()));
    }
    // A trade client that is the starting client itself was already waited for through
    // m_nClientPid.
    if (SameTextNoCase(trade, m_strClientExePath)) return true;
    if (IsProcessRunning(trade)) {
      Sleep(kOtherClientPollMs);
      continue;
    }
    LogInfo(where, win32::FormatW(L"strTradeClientExe:%s 已经退出", trade.c_str()));
    return true;
  }
}

void CUpdateDlg::ProcessClientFailRunCount(const std::wstring& folder) {
  const char* where = "CUpdateDlg::ProcessClientFailRunCount";
  // Failed starts are counted only while the version is in reset state.
  if (!m_opFile.IsResetVersion(folder)) return;
  const int runs = ReadMainbinFailStartupCount(folder) + 1;
  WriteMainbinFailStartupCount(folder, runs);
  // For example, stored counts 0 and 1 become 1 and 2 and return here. A stored 2 becomes 3, which
  // deletes the data folder and resets the count to 0.
  if (runs < 3) return;
  LogInfo(where, L"客户端升级失败达到3次, 清空data目录");
  m_opFile.DeleteDirectory(folder + L"\\data");
  WriteMainbinFailStartupCount(folder, 0);
}
