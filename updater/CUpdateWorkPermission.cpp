// CUpdateWork: the upgrade permission request and the comparison of the target's package
// list with the installation.
#include "CNet.h"
#include "CUpdateWork.h"
#include "InstallConfig.h"
#include "LogFile.h"
#include "StateFiles.h"
#include "TextUtil.h"
#include "UpgradePermission.h"

namespace {

const char kWhere[] = "CUpdateDlg::RequestUpgrade";

void WriteCfgExValue(const std::wstring& installDir, const wchar_t* key, const std::wstring& value) {
  WriteIniValueFlushed(LiveUpdateCfgExPath(installDir), L"LIVEUPDATE_CFG", key, value);
}

}  // namespace

bool CUpdateWork::RequestUpgrade(CNet& net, const std::wstring& serviceBase, std::wstring& target,
                                 const std::wstring& listPath) {
  const std::wstring& installDir = m_opFile.m_strInstallDir;
  if (m_opFile.m_strSkipConfigSys == L"True") {
    LogError(kWhere, L"内部测试功能:跳过升级许可请求.");
    return true;
  }
  // Every way out before an accepted reply is the old path: the package server then comes
  // from the configuration.
  auto oldPath = [&](const std::wstring& error) {
    LogError(kWhere, error);
    WriteCfgExValue(installDir, L"CONFIG_SYSTEM_VISIT_SUCC", L"FALSE");
    target.clear();
    return true;
  };

  const std::wstring url = m_opFile.UrlFmtParam(serviceBase);
  if (url.empty()) return oldPath(L"升级许可参数不足，下次查询!");

  // A failed https request is not repeated over plain http: that would hand the answer, and
  // with it the choice of the package server, to whoever sits on the network path.
  LogInfo(kWhere, L"升级许可请求:" + url);
  std::string reply;
  const bool ok = net.RequestVersion(url, reply, &m_bCancel);
  // Only the start of a reply goes into the log.
  const std::wstring replyText = CutForLog(win32::Utf8ToWide(reply));
  LogInfo(kWhere, L"升级许可收到数据:" + replyText);
  if (!ok || reply.empty()) return oldPath(L"升级许可请求失败!" + replyText);

  UpgradePermission permission;
  if (!m_opFile.ParseUpdateData(reply, permission)) return oldPath(L"Parse Response Data 失败!");

  WriteCfgExValue(installDir, L"CONFIG_SYSTEM_VISIT_SUCC", L"TRUE");
  m_bForceUpgrade = permission.forced;
  if (permission.checkIntervalMinutes > 0) {
    m_opFile.m_nServerCheckMinutes = permission.checkIntervalMinutes;
    LogInfo("COpFile::ServerSetCheckTime",
            L"服务后台设置循环时间:" + std::to_wstring(permission.checkIntervalMinutes) + L"分钟");
  }
  LogInfo(kWhere, L"recv targetPath:" + win32::Utf8ToWide(permission.targetPath) + L",force:" +
                      (permission.forced ? L"true" : L"false"));
  if (!permission.canUpgrade) {
    LogInfo(kWhere, L"请求许可:不予升级!");
    return false;
  }

  target = win32::Utf8ToWide(permission.targetPath);
  WriteCfgExValue(installDir, L"CONFIG_SYSTEM_UPDATE_VERSION", win32::Utf8ToWide(permission.versionName));
  const bool stable = permission.versionName == "stable";
  const std::wstring downloadPath = win32::Utf8ToWide(permission.downloadPath);
  const std::wstring listUrl = BuildPacksXmlUrl(target, stable, m_opFile.m_strSystemDownUrl, downloadPath);
  LogInfo(kWhere, L"下载xml:" + listUrl);

  std::wstring resolved;
  if (!DowndloadPacksXml(net, listUrl, listPath, resolved, false)) {
    LogError(kWhere, L"下载xml失败!" + listUrl);
    target.clear();
    return true;
  }
  PacksHeader header;
  if (!m_opFile.ParsePacksXml(listPath, header, stable, false)) {
    LogError(kWhere, L"解析xml失败!" + listPath);
    target.clear();
    return true;
  }
  if (!downloadPath.empty()) m_opFile.m_strGrantedDownloadPath = downloadPath;

  if (!IsNewerThanInstalled(header, stable)) {
    LogInfo(kWhere, L"版本为最新版本，无需更新.");
    return false;
  }
  LogInfo(kWhere, L"目录【" + target + L"】获取到更新信息:VERSION_ID=" + header.versionId + L",LIVEUPDATE_ID=" +
                      header.liveUpdateId);
  return true;
}

// The stable line may also move back, so any difference counts there; elsewhere only a
// greater (id, sub id) pair is newer.
bool CUpdateWork::IsNewerThanInstalled(const PacksHeader& header, bool stable) const {
  const std::pair<long long, long long> installed = {TextToInt64(m_opFile.m_strLiveUpdateId),
                                                     TextToInt64(m_opFile.m_strLiveUpdateSubId)};
  const std::pair<long long, long long> online = {TextToInt64(header.liveUpdateId),
                                                  TextToInt64(header.liveUpdateSubId)};
  return stable ? online != installed : online > installed;
}
