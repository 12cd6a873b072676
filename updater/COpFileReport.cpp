// COpFile: the upgrade report config\upgradedetail.json, left for readers outside the updater.
#include <json/json.h>

#include <algorithm>
#include <ctime>

#include "COpFile.h"
#include "platform/win32/file_update.h"

void COpFile::AddUpgradeStep(int code, bool success, int spendMs) {
  m_vecUpgradeSteps.erase(std::remove_if(m_vecUpgradeSteps.begin(), m_vecUpgradeSteps.end(),
                                         [code](const UpgradeStep& step) { return step.process_code == code; }),
                          m_vecUpgradeSteps.end());
  UpgradeStep step;
  step.process_code = code;
  step.process_success = success;
  step.process_time = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
  step.spend_time = spendMs;
  m_vecUpgradeSteps.push_back(step);
}

bool COpFile::WriteUpgradeDetail(const std::wstring& installDir) {
  if (m_vecUpgradeSteps.empty()) return true;
  AddUpgradeStep(UpgradeStep_ReportWritten, true, 0);

  m_nTotalSpendTime = 0;
  for (const UpgradeStep& step : m_vecUpgradeSteps) m_nTotalSpendTime += step.spend_time;

  std::string text;
  try {
    Json::Value processList(Json::arrayValue);
    for (const UpgradeStep& step : m_vecUpgradeSteps) {
      Json::Value item(Json::objectValue);
      item["process_code"] = step.process_code;
      item["process_memo"] = step.process_memo;
      item["process_success"] = step.process_success;
      item["process_time"] = step.process_time;
      item["spend_time"] = step.spend_time;
      processList.append(item);
    }
    Json::Value root(Json::objectValue);
    root["detail_info"]["process_list"] = processList;
    Json::Value& upgradeInfo = root["upgrade_info"];
    upgradeInfo["after_upgrade_version"] = m_strTargetVersion;
    upgradeInfo["before_upgrade_version"] = m_strInstalledVersion;
    upgradeInfo["need_upgrade"] = m_bNeedUpgrade;
    upgradeInfo["spend_time"] = m_nTotalSpendTime;
    text = root.toStyledString();
  } catch (const std::exception&) {
    return false;
  }
  // Replaced as a whole (new file forced to disk, then renamed over the old one), so a crash
  // leaves the old report or the new one, never a torn one.
  std::string target = win32::ToNativePath(installDir + L"\\config\\upgradedetail.json");
  return win32::ReplaceFileContents(target, text, 0644) == ERROR_SUCCESS;
}
