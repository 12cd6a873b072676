// The updater's engine object: what the installation's files say about it, the state files
// of an update, the upgrade report, and the file operations of staging, install and the
// client lock. One instance lives inside the update window.
//
// The members are defined in sources split by concern:
//   COpFileConfig.cpp   configuration (Init, liveupdatecfg.ini, reset state, request values)
//   COpFileState.cpp    state files (package state, force keys, abnormal-exit checks)
//   COpFileReport.cpp   upgrade report
//   COpFileRepair.cpp   client file list check
//   COpFileRead.cpp     whole-file reads
// and, by their own areas, the permission request, package lists, remote switches, client
// processes, staging, install and client lock.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "InstallConfig.h"
#include "StateFiles.h"
#include "UpgradeStep.h"
#include "platform/win32.h"

struct PacksHeader;
struct PackInfo;
struct UpgradePermission;
namespace Json {
class Value;
}

class COpFile {
 public:
  COpFile() = default;
  COpFile(const COpFile&) = delete;
  COpFile& operator=(const COpFile&) = delete;

  // --- configuration ---
  // Reads the installation's configuration once at start-up; false: the updater cannot run.
  bool Init(const std::wstring& installDir, HWND progressWnd, const std::wstring& selfVersion);
  bool ReadLiveUpdateCfgIni(const std::wstring& iniPath);
  void ReadGrayScaleFlag(const std::wstring& xmlPath);
  UpgradeRequestParams CollectUrlParams();
  // The reset state: LIVEUPDATE_ID 0 or less, or update.ini missing, unreadable or empty.
  // Reads the files afresh on every call.
  bool IsResetVersion(const std::wstring& installDir);

  // --- state files ---
  void WritePackageFinishFlag(const std::wstring& installDir, const std::wstring& key, const std::wstring& value);
  void WriteForceKey(const std::wstring& installDir, const std::wstring& key, const std::wstring& value);
  // A client has reset the installed package id since the updater started.
  bool IsErrorExitLiveUpdateId();
  // The client ended abnormally since the updater started (by the day's crash record).
  bool IsAbnormalExitMainExe();

  // --- upgrade report ---
  void AddUpgradeStep(int code, bool success, int spendMs);
  bool WriteUpgradeDetail(const std::wstring& installDir);

  // --- client file list ---
  bool IsNeedRepair(const std::wstring& installDir);

  // --- whole-file reads ---
  // The whole file in a new buffer (one spare byte after the content); false when it cannot
  // be opened or read completely.
  static bool ReadFileToMem(const std::wstring& path, std::unique_ptr<char[]>& buffer, size_t& size);

  // --- upgrade permission request ---
  std::wstring UrlFmtParam(const std::wstring& serviceBase);
  bool ParseUpdateData(const std::string& reply, UpgradePermission& permission);

  // --- package lists and update choice ---
  std::wstring ChoosePacksBaseUrl(const std::wstring& target);
  bool ParsePacksXml(const std::wstring& listPath, PacksHeader& header, bool readPackageForce, bool readRootForceKeys);
  bool GetNeedPackFiles(const std::wstring& listPath, const std::wstring& updateIniPath, std::vector<PackInfo>& packs,
                        std::pair<long long, long long>& onlinePair, std::pair<long long, long long>& installedPair,
                        bool forcedList, std::wstring& versionId);
  bool IsLegalInPercentControl(const PacksHeader& header);

  // --- remote switches ---
  void GetUserTemplateName(std::wstring& templateName);
  std::wstring GetTemplateConfigDir();
  bool GetRemoteSwitchMap(std::map<std::string, Json::Value>& switches);
  bool IsSwitchToOldUpdateLogic();
  void GetConfigSwitchUrl(bool tradeOnly, std::wstring& url);

  // --- client processes ---
  bool RunClientApp(const std::wstring& installDir, const std::wstring& exeName);

  // --- staging ---
  bool UpdateToReadyDir(const std::vector<std::wstring>& archives, const std::wstring& installDir,
                        const std::wstring& unzipDir, const std::wstring& readyDir);
  bool UnzipPackage(const std::wstring& archive, const std::wstring& destDir, int firstPercent, int lastPercent);
  // The staged files' permission bits: those of the installed file they replace, or those
  // of a program for a new file the installation names as one.
  void ApplyStagedModes(const std::wstring& readyDir, const std::wstring& installDir);
  bool DeleteDirectory(const std::wstring& folder);
  void ListSubFolders(const std::wstring& folder, std::vector<std::wstring>& folders);
  void ListFiles(const std::wstring& folder, std::vector<std::wstring>& files);
  void ClearUpdateDir(const std::wstring& updateDir);
  // These two hide the system's CopyFileW and MoveFileW inside COpFile: call those as ::CopyFileW.
  bool CopyFileW(const std::wstring& source, const std::wstring& target, bool failIfExists, bool flushed);
  bool MoveFileW(const std::wstring& source, const std::wstring& target);
  void DeleteFileWithLog(const std::wstring& path);
  // Posts WM_UPDATE_PROGRESS (wParam = percent) to the progress target, if there is one:
  // the update window, which hears the whole run's progress this way.
  void PostProgress(int percent) const;

  // --- install and roll-back ---
  bool UpdateReadyToReal(const std::wstring& readyDir, const std::wstring& installDir, const std::wstring& recordPath);
  bool RecoverByRcd(const std::wstring& recordPath, const std::wstring& clientExePath, bool& clientExeRecorded);
  // Called first at every start: settles an interrupted install (install record, client
  // lock) so the installation is wholly the old or wholly the new version.
  bool SettleInterruptedInstall(const std::wstring& installDir);

  // --- client lock ---
  std::wstring GetClientExePath(const std::wstring& installDir);
  std::wstring GetTradeExePath(const std::wstring& installDir);
  bool ForbidClientExe(const std::wstring& installDir, const std::wstring& recordPath);
  bool EnableClientExe(const std::wstring& installDir, bool clientReplaced);
  bool IsClientForbidden(const std::wstring& installDir);
  void DeleteClientBackups(const std::wstring& installDir);
  void DeleteForbidFiles(const std::wstring& installDir);
  void DeleteClientLeftovers(const std::wstring& installDir);

  // --- fields, in the order of the object ---
  HWND m_hProgressWnd = nullptr;  // progress target: window and message, set by Init
  UINT m_nProgressMsg = 0;
  std::atomic<bool> m_bSessionEnding{false};  // set by the update window when the session ends; read by the worker
  bool m_bGrayScaleUser = false;              // config\common_config.xml IsGrayScaleUser
  bool m_bFullUpdate = false;                 // Init found the reset state
  bool m_bUpdateControl = false;              // CONFIG_SYSTEM_UPDATE_CONTROL is "TRUE"
  std::wstring m_strDelayTipTime;             // InternalDownloadURL.ini
  std::wstring m_strReCheckTime;
  int m_nServerCheckMinutes = 20;  // the permission service's interval when it gives one
  std::wstring m_strDefaultDownloadURL;
  std::wstring m_strSkipConfigSys;
  std::wstring m_strOutsideDownloadUrl;  // liveupdatecfg.ini
  std::wstring m_strOutsideDownloadUrlBeta;
  std::wstring m_strSystemUpgradeUrl;
  std::wstring m_strSystemDownUrl;
  std::wstring m_strGrantedDownloadPath;  // from the permission answer
  bool m_bTradeOnly = false;              // TRADE_BIN_FILE is empty
  std::wstring m_strClientName;           // the client named on the command line
  std::wstring m_strBinFile;
  std::wstring m_strTradeBinFile;
  std::wstring m_strSplashBmpFile;
  std::wstring m_strDialogWindowName;
  std::wstring m_strLiveUpdateVersion;
  std::wstring m_strStatusBarTextColor;
  std::wstring m_strLiveUpdateId;
  std::wstring m_strLiveUpdateSubId;
  std::wstring m_strSelfVersion;  // the updater's own version, given to Init
  std::wstring m_strProductVersion;
  std::wstring m_strClientType;
  std::wstring m_strInstallDir;
  std::wstring m_strVersionPercent;  // LIVEUPDATE_VERSIONPERCENT
  // The roll-out's draw of this installation's threshold (1 to 100); empty: a random draw.
  std::function<int()> m_drawRolloutThreshold;
  std::vector<UpgradeStep> m_vecUpgradeSteps;
  std::string m_strTargetVersion;  // target and installed package ids of the current pass
  std::string m_strInstalledVersion;
  bool m_bNeedUpgrade = false;
  int m_nTotalSpendTime = 0;
  CrashRecordEntry m_crashRecord;  // as read at start
};
