// CUpdateWork: the end of a pass that installs: stage the packages, lock the clients out and
// move the staged files in, rolling a failed install back from its record; and the settling
// of a record an earlier run left.
#include "CMutexHelper.h"
#include "CUpdateWork.h"
#include "ClientProcess.h"
#include "FileSystemUtil.h"
#include "FlushModuleVolume.h"
#include "InstallRecord.h"
#include "LogFile.h"
#include "PathUtil.h"
#include "StateFiles.h"

namespace {

// Log source tag for every line this file writes; it is the same tag that Status and StatusError
// use, so the stage and install lines appear under one source in the log.
constexpr char kTagWork[] = "CUpdateDlg::DoWork";
// LockClients tries ForbidClientExe this many times and sleeps lockRetryMs after each failed try,
// the last one included, so a lock that never succeeds costs three waits.
constexpr int kLockAttempts = 3;

}  // namespace

// Every path out returns EndRun, and result is true only when Install succeeds. From just before
// the lock, LIVEUPDATE_FLAG reads 3, so an interruption from there on is seen by the next run's
// SettlePreviousRun. A lock failure puts the flag back to 1.
CUpdateWork::PassEnd CUpdateWork::StageAndInstall(const RunPaths& paths, const PassState& pass, int flag0,
                                                  bool& result) {
  Status(L"解压升级文件 开始...");
  const DWORD stageStart = m_timings.now();
  // Unpacks the downloaded archives through unzipDir into readyDir. On failure the whole update
  // folder, downloads included, is cleared, so a later pass fetches the packages again.
  if (!m_opFile.UpdateToReadyDir(pass.archives, m_strDir, paths.unzipDir, paths.readyDir)) {
    Status(L"删除临时文件...");
    m_opFile.ClearUpdateDir(paths.updateDir);
    StatusError(L"解压文件失败！");
    // While the session is ending, the failure is only logged: no full-update flag is written and
    // no report step is added, the same rule RecordFailedStep keeps.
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
  SendUpdateStatus(L"解压升级文件 完成！");
  m_opFile.PostProgress(50);
  FlushModuleVolume();

  // Checked again after unpacking, so a logoff that began during staging stops the run before any
  // client file is renamed or replaced.
  if (m_opFile.m_bSessionEnding) {
    Status(L"电脑注销，取消升级。");
    result = false;
    return PassEnd::EndRun;
  }
  Status(L"禁用客户端...");
  const DWORD lockStart = m_timings.now();
  // Written before the first client file is renamed. If the process dies after this point, the
  // next run discards the record and marks the installation for a full update.
  WriteFlagUnlessInstalling(flag0, UpdateFlag_Installing);
  if (!LockClients(paths)) {
    StatusError(L"权限不足，重命名失败！");
    WriteFlagUnlessInstalling(flag0, UpdateFlag_NeedInstall);
    RecordFailedStep(UpgradeStep_Install, lockStart);
    m_opFile.DeleteClientLeftovers(m_strDir);
    result = false;
    return PassEnd::EndRun;
  }
  // lockStart, not the install's own start, is passed on, so the reported install step includes
  // the time spent on lock retries.
  result = Install(paths, flag0, lockStart);
  return PassEnd::EndRun;
}

bool CUpdateWork::LockClients(const RunPaths& paths) {
  for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
    if (m_opFile.ForbidClientExe(m_strDir, paths.recordFile)) return true;
    m_timings.sleep(m_timings.lockRetryMs);
  }
  return false;
}

// Moves the staged files in; a failed install is rolled back from its record.
bool CUpdateWork::Install(const RunPaths& paths, int flag0, DWORD lockStart) {
  Status(L"禁用客户端成功。");
  Status(L"升级更新，开始...");
  KillProcessByPath(m_strDir + L"\\KwTrade\\KwTrade.exe");
  KillProcessByPath(m_strDir + L"\\KwTrade\\DealUpdater.exe");
  const DWORD installStart = m_timings.now();
  LogInfo(kTagWork, L"更新升级文件到客户端 开始... 目录:" + m_strDir);

  // The record file named here is what ProcessRcdFile replays to restore the originals when moving
  // the ready files in fails partway.
  if (!m_opFile.UpdateReadyToReal(paths.readyDir, m_strDir, paths.recordFile)) {
    m_opFile.WritePackageFinishFlag(m_strDir, L"INSTALLFINISH_FLAG", L"-1");
    WriteFlagUnlessInstalling(flag0, UpdateFlag_NeedInstall);
    LogInfo(kTagWork, L"更新文件失败，回滚 开始...");
    // Passed in as false, so ProcessRcdFile is not asked to report a roll-back and leaves this
    // value false.
    bool rolledBack = false;
    bool result = ProcessRcdFile(paths.recordFile, m_strDir, rolledBack);
    // A successful roll-back makes Install return true and writes flag 0, so the run ends as a
    // success even though nothing new was installed.
    if (result) {
      LogInfo(kTagWork, L"更新文件失败，回滚 成功！");
      WriteFlagUnlessInstalling(flag0, UpdateFlag_None);
    } else {
      LogInfo(kTagWork, L"更新文件失败，回滚 失败！");
      if (!m_opFile.m_bSessionEnding) WriteFlagUnlessInstalling(flag0, UpdateFlag_FullUpdate);
    }
    RecordFailedStep(UpgradeStep_Install, lockStart);
    return result;
  }

  LogInfo(kTagWork, win32::FormatW(L"更新升级文件到客户端 完成！ %dms", ElapsedMs(installStart)));
  LogInfo(kTagWork, L"更新安装包成功！写入INSTALLFINISH标记");
  m_opFile.WritePackageFinishFlag(m_strDir, L"INSTALLFINISH_FLAG", L"1");
  const DWORD cleanStart = m_timings.now();
  m_bForceAnnounced = false;
  // Written directly rather than through WriteFlagUnlessInstalling: a successful install is the
  // one point where a run that started at flag 3 may clear it.
  WriteLiveUpdateFlag(m_strDir, UpdateFlag_None);
  m_opFile.AddUpgradeStep(UpgradeStep_Install, true, ElapsedMs(lockStart));
  LogInfo(kTagWork, L"删除临时文件 开始...");
  m_opFile.ClearUpdateDir(paths.updateDir);
  LogInfo(kTagWork, win32::FormatW(L"删除临时文件 完成！%dms", ElapsedMs(cleanStart)));
  Status(L"升级更新，完成!  ");
  return true;
}

// With a complete record, the install had finished and only backups are deleted; with an
// incomplete one, the originals are restored. rolledBack is in/out: it comes back true only when
// it was passed in true, the record was incomplete and every step succeeded. Returns true when
// there is no record file. Returns false when recovery, re-enabling the client, the integrity
// check or the reset-version check fails.
bool CUpdateWork::ProcessRcdFile(const std::wstring& recordPath, const std::wstring& folder, bool& rolledBack) {
  const char* where = "CUpdateDlg::ProcessRcdFile";
  const bool wanted = rolledBack;
  rolledBack = false;
  if (!PathExists(recordPath)) return true;

  // Settling a record cannot be skipped, so the skip button is hidden for the rest of this step.
  ShowSkipButton(false);
  const bool complete = IsRcdComplete(recordPath);
  StatusAt(where, complete ? L"删除备份文件..." : L"恢复原文件...");
  bool clientInRecord = false;
  if (!m_opFile.RecoverByRcd(recordPath, m_opFile.GetClientExePath(folder), clientInRecord)) {
    StatusAt(where, complete ? L"删除备份文件失败！" : L"恢复原文件失败！", true);
    return false;
  }
  if (!m_opFile.EnableClientExe(folder, complete && clientInRecord)) {
    StatusAt(where, L"启用客户端文件失败！", true);
    return false;
  }
  // The record is deleted only after recovery and re-enabling both succeeded, so a failure above
  // leaves it in place for the next run to replay.
  ClearReadOnly(recordPath);
  DeleteFileW(recordPath.c_str());
  CheckIsNeedRepair();
  // The record is already gone here, so a failed integrity check is not retried from it.
  if (m_bNeedRepair) return false;
  if (m_opFile.IsResetVersion(folder)) {
    StatusAt(where, L"需要重新升级，请重启客户端。");
    return false;
  }
  StatusAt(where, complete ? L"删除备份文件成功。" : L"恢复原文件成功。");
  if (wanted && !complete) rolledBack = true;
  return true;
}

void CUpdateWork::CheckIsNeedRepair() {
  const char* where = "CUpdateDlg::CheckIsNeedRepair";
  StatusAt(where, L"进行文件完整性检查...");
  m_bNeedRepair = m_opFile.IsNeedRepair(m_strDir);
  StatusAt(where, m_bNeedRepair ? L"客户端文件缺失。" : L"客户端文件完整。");
}
