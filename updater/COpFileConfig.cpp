// COpFile: the installation's configuration, read once at start-up.
#include <pugixml.hpp>

#include <cwctype>

#include "BasePackageId.h"
#include "COpFile.h"
#include "FileSystemUtil.h"
#include "LogFile.h"
#include "PathUtil.h"
#include "TextUtil.h"
#include "UpdateMessages.h"

namespace {}  // namespace

// Stores the folder, progress window and own version, then reads the INI and XML settings. It
// fails only on an empty folder, or when liveupdatecfg.ini is missing or lacks a required key.
// Settings from InternalDownloadURL.ini that are absent are simply kept as ReadIniValue returns
// them.
bool COpFile::Init(const std::wstring& installDir, HWND progressWnd, const std::wstring& selfVersion) {
  if (installDir.empty()) return false;

  m_strSelfVersion = selfVersion;
  m_strInstallDir = installDir;
  m_hProgressWnd = progressWnd;
  m_nProgressMsg = WM_UPDATE_PROGRESS;

  // A reset version forces a full update unless an install was interrupted. The flag written here
  // is read back below, where it makes the package ids "0" after the configuration has been read.
  if (IsResetVersion(installDir) && ReadLiveUpdateFlag(installDir) != UpdateFlag_Installing) {
    m_bFullUpdate = true;
    LogError("COpFile::Init", L"初始化版本号为0或者update.ini为空, 进行全量升级！");
    WriteLiveUpdateFlag(installDir, UpdateFlag_FullUpdate);
  }

  std::wstring downloadIni = installDir + L"\\InternalDownloadURL.ini";
  m_strDefaultDownloadURL = ReadIniValue(downloadIni, L"DownloadURL", L"DefaultDownloadURL");
  m_strDelayTipTime = ReadIniValue(downloadIni, L"DownloadURL", L"DelayTipTime");
  m_strReCheckTime = ReadIniValue(downloadIni, L"DownloadURL", L"ReCheckTime");
  m_strSkipConfigSys = ReadIniValue(downloadIni, L"DownloadURL", L"SkipConfigSys");

  ReadGrayScaleFlag(installDir + L"\\config\\common_config.xml");
  ReadCrashRecord(m_crashRecord);

  // This must come before the flag check below, because it sets the package ids that a pending
  // full update or an interrupted install then overrides with "0".
  if (!ReadLiveUpdateCfgIni(installDir + L"\\config\\liveupdatecfg.ini")) return false;

  // A pending full update or an interrupted install: treat the installation as having no
  // package at all, without touching the file.
  int flag = ReadLiveUpdateFlag(installDir);
  if (flag == UpdateFlag_FullUpdate || flag == UpdateFlag_Installing) {
    m_strLiveUpdateId = L"0";
    m_strLiveUpdateSubId = L"0";
  }
  return true;
}

bool COpFile::ReadLiveUpdateCfgIni(const std::wstring& iniPath) {
  const char* where = "COpFile::ReadLiveUpdateCfgIni";
  if (!PathExists(iniPath)) {
    LogError(where, L"liveupdatecfg.ini文件缺失");
    return false;
  }

  m_strOutsideDownloadUrl = ReadLiveUpdateCfgValue(iniPath, L"OUTSIDE_DOWNLOAD_URL");
  m_strOutsideDownloadUrlBeta = ReadLiveUpdateCfgValue(iniPath, L"OUTSIDE_DOWNLOAD_URL_BETA");
  m_bUpdateControl = ReadLiveUpdateCfgValue(iniPath, L"CONFIG_SYSTEM_UPDATE_CONTROL") == L"TRUE";
  m_strSystemUpgradeUrl = ReadLiveUpdateCfgValue(iniPath, L"CONFIG_SYSTEM_UPGRADE_URL");
  m_strSystemDownUrl = ReadLiveUpdateCfgValue(iniPath, L"CONFIG_SYSTEM_DOWN_URL");
  m_strClientType = ReadLiveUpdateCfgValue(iniPath, L"CONFIG_SYSTEM_CLIENT_TYPE");
  m_strBinFile = ReadLiveUpdateCfgValue(iniPath, L"BIN_FILE");
  m_strSplashBmpFile = ReadLiveUpdateCfgValue(iniPath, L"SPLASH_BMP_FILE");
  m_strDialogWindowName = ReadLiveUpdateCfgValue(iniPath, L"LIVEUPDATE_DIALOG_WINDOW_NAME");
  m_strLiveUpdateVersion = ReadLiveUpdateCfgValue(iniPath, L"LIVEUPDATE_VERSION");
  m_strStatusBarTextColor = ReadLiveUpdateCfgValue(iniPath, L"STATUS_BAR_TEXT_COLOR");
  m_strLiveUpdateId = ReadLiveUpdateCfgValue(iniPath, L"LIVEUPDATE_ID");
  m_strLiveUpdateSubId = ReadLiveUpdateCfgValue(iniPath, L"LIVEUPDATE_SUB_ID");
  m_strVersionPercent = ReadLiveUpdateCfgValue(iniPath, L"LIVEUPDATE_VERSIONPERCENT");
  m_strProductVersion = ReadLiveUpdateCfgValue(iniPath, L"LIVEUPDATE_PRODUCT_VERSION");
  m_strTradeBinFile = ReadLiveUpdateCfgValue(iniPath, L"TRADE_BIN_FILE");
  // The flag is true exactly when TRADE_BIN_FILE is empty, that is, when there is no trade client.
  // The lock and clean-up code then handles only the BIN_FILE executable.
  m_bTradeOnly = m_strTradeBinFile.empty();

  LogInfo(where, L"读取liveupdatecfg.ini配置项:版本=" + m_strProductVersion + L"(" + m_strLiveUpdateSubId + L")");

  // These are the keys whose absence stops the update. Every key is checked so that the log names
  // all missing keys at once, each followed by ';', for example "BIN_FILE;SPLASH_BMP_FILE;".
  const std::pair<const wchar_t*, const std::wstring*> required[] = {
      {L"OUTSIDE_DOWNLOAD_URL", &m_strOutsideDownloadUrl}, {L"BIN_FILE", &m_strBinFile},
      {L"SPLASH_BMP_FILE", &m_strSplashBmpFile},           {L"LIVEUPDATE_DIALOG_WINDOW_NAME", &m_strDialogWindowName},
      {L"LIVEUPDATE_VERSION", &m_strLiveUpdateVersion},
  };
  std::wstring missing;
  for (const auto& [key, value] : required)
    if (value->empty()) missing += std::wstring(key) + L";";
  if (missing.empty()) return true;
  LogError(where, L"缺少关键配置项：" + missing + L",退出升级");
  return false;
}

void COpFile::ReadGrayScaleFlag(const std::wstring& xmlPath) {
  // The flag is cleared first, so a missing file, unparsable XML or an absent
  // config/IsGrayScaleUser element leaves the user on the release line.
  m_bGrayScaleUser = false;
  pugi::xml_document document;
  if (!document.load_file(win32::ToNativePath(xmlPath).c_str())) return;
  pugi::xml_node item = document.child("config").child("IsGrayScaleUser");
  if (!item) return;
  std::wstring text = win32::Utf8ToWide(item.text().get());
  // The value is compared in lower case and after trimming blanks, so " TRUE " also marks a
  // gray-scale user.
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  m_bGrayScaleUser = TrimBlanks(text) == L"true";
}

UpgradeRequestParams COpFile::CollectUrlParams() {
  // The installation folder given to Init is the updater's own folder in an installed system.
  std::wstring folder = m_strInstallDir.empty() ? GetModuleDir() : m_strInstallDir;
  UpgradeRequestParams params;
  params.userId = GetLastUser(folder);
  params.deviceId = GetInstallid(folder);
  params.appVersionName = m_strProductVersion;
  params.appKey = m_strClientType;
  // The gray-scale flag read during Init chooses the line reported in the upgrade request.
  params.line = m_bGrayScaleUser ? L"gray" : L"release";
  return params;
}

bool COpFile::IsResetVersion(const std::wstring& installDir) {
  // Both the configured package id and update.ini's base package id must be usable for the
  // installed version to count.
  long long id = TextToInt64(ReadLiveUpdateCfgValue(installDir + L"\\config\\liveupdatecfg.ini", L"LIVEUPDATE_ID"));
  std::wstring base = GetBasePackageId(installDir + L"\\update.ini");
  // A reset is reported unless the id is positive and update.ini yields a base id. When both
  // checks fail, the log names only update.ini.
  if (id > 0 && !base.empty()) return false;
  LogError("COpFile::IsResetVersion",
           std::wstring(L"IsResetVersion检测到错误：") + (base.empty() ? L"update.ini不存在" : L"LIVEUPDATE_ID == 0"));
  return true;
}
