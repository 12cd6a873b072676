// COpFile: the state files that outlive an interrupted update.
#include "COpFile.h"
#include "LogFile.h"

void COpFile::WritePackageFinishFlag(const std::wstring& installDir, const std::wstring& key,
                                     const std::wstring& value) {
  // A pass whose target is the installed package itself downloads nothing worth recording.
  if (m_strTargetVersion == m_strInstalledVersion) {
    LogInfo("COpFile::WritePackageFinishFlag", L"SkipWritePkgState [LIVEUPDATE_PACKAGESTATE] " + key + L"=" + value);
    return;
  }
  WriteIniValueFlushed(LiveUpdateCfgExPath(installDir), L"LIVEUPDATE_PACKAGESTATE", key, value);
}

void COpFile::WriteForceKey(const std::wstring& installDir, const std::wstring& key, const std::wstring& value) {
  WriteIniValueFlushed(LiveUpdateCfgExPath(installDir), L"LIVEUPDATE_FORCEACTION", key, value);
  LogInfo("COpFile::WriteForceKey", L"属性落盘 " + key + L"=" + value);
}

bool COpFile::IsErrorExitLiveUpdateId() {
  std::wstring fileId = ReadLiveUpdateCfgValue(m_strInstallDir + L"\\config\\liveupdatecfg.ini", L"LIVEUPDATE_ID");
  if (fileId == m_strLiveUpdateId) return false;
  LogError("COpFile::IsErrorExitLiveUpdateId",
           L"检测到版本号 程序启动时和退出时 不一致 " + m_strLiveUpdateId + L"->" + fileId);
  // Another positive id is a regular install by someone else; only a reset counts.
  if (!fileId.empty() && fileId != L"0") return false;
  m_strLiveUpdateId = fileId;
  return true;
}

bool COpFile::IsAbnormalExitMainExe() {
  CrashRecordEntry now;
  ReadCrashRecord(now);
  bool abnormal = now.dateKey == m_crashRecord.dateKey ? now.count == m_crashRecord.count : now.count == -1;
  if (abnormal)
    LogInfo("COpFile::IsAbnormalExitMainExe", L"程序异常退出！" + now.dateKey + L"=" + std::to_wstring(now.count));
  return abnormal;
}
