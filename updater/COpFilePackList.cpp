// COpFile: where the packages are, how a package list is read, and which packages a pass
// must download (the full package, or the chain of patches after the installed base), with
// the staged roll-out by percentage.
#include <pugixml.hpp>

#include <climits>
#include <cwchar>
#include <random>

#include "BasePackageId.h"
#include "COpFile.h"
#include "LogFile.h"
#include "PacksHeader.h"
#include "TextUtil.h"

namespace {

// These are the tags the log lines of this file carry.
const char kNeedWhere[] = "COpFile::GetNeedPackFiles";
const char kListWhere[] = "COpFile::ParsePacksXml";
const char kPercentWhere[] = "COpFile::IsLegalInPercentControl";

// The attribute text is converted from UTF-8. An absent attribute reads as pugixml's empty value,
// so the result is an empty string.
std::wstring Attribute(const pugi::xml_node& node, const char* name) {
  return win32::Utf8ToWide(node.attribute(name).value());
}

// A decimal text as the C library's _wtoi reads it: leading digits, 0 when there are none,
// held within the range of an int.
int TextToInt(const std::wstring& text) {
  // wcstol stops at the first non-digit and gives 0 for text without leading digits. Values beyond
  // an int's range are clamped, so "99999999999" becomes INT_MAX.
  const long value = std::wcstol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Formats installed and online ids for the log: ids 5, 2, 5, 3 give "5(2)->5(3)".
std::wstring IdLine(long long installedId, long long installedSubId, long long onlineId, long long onlineSubId) {
  return std::to_wstring(installedId) + L"(" + std::to_wstring(installedSubId) + L")->" + std::to_wstring(onlineId) +
         L"(" + std::to_wstring(onlineSubId) + L")";
}

// Draws a roll-out threshold in 1..100 from a generator seeded with the tick count. A first output
// of 12345 gives 45 + 1 = 46.
int DrawThreshold() {
  std::minstd_rand generator(static_cast<unsigned>(GetTickCount64()));
  return static_cast<int>(generator() % 100) + 1;
}

}  // namespace

// A granted download path takes precedence over the system URL. A stable request names
// force_servicepack.xml and any other names servicepacksNum.xml, giving
// "base/target/force_servicepack.xml" for example.
std::wstring BuildPacksXmlUrl(const std::wstring& target, bool stable, const std::wstring& systemDownUrl,
                              const std::wstring& grantedDownloadPath) {
  const std::wstring& base = grantedDownloadPath.empty() ? systemDownUrl : grantedDownloadPath;
  return base + L"/" + target + L"/" + (stable ? L"force_servicepack.xml" : L"servicepacksNum.xml");
}

// Only ASCII letters, digits, '.', '_' and '-' are allowed, and ".." is refused, so a name can
// carry no separator or parent step. "a.zip" passes, while "../a.zip" and "a b.zip" fail.
bool IsPlainPackageName(const std::wstring& name) {
  if (name.empty() || name.find(L"..") != std::wstring::npos) return false;
  for (wchar_t c : name) {
    const bool allowed = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                         c == L'.' || c == L'_' || c == L'-';
    if (!allowed) return false;
  }
  return true;
}

// The config-system route is taken only when a target is given, update control is on and the old
// logic is not selected. Otherwise the first non-empty choice wins: the internal default URL, then
// the beta URL for gray-scale users, then the outside URL.
std::wstring COpFile::ChoosePacksBaseUrl(const std::wstring& target) {
  if (!target.empty() && m_bUpdateControl && !IsSwitchToOldUpdateLogic()) {
    const std::wstring& base = m_strGrantedDownloadPath.empty() ? m_strSystemDownUrl : m_strGrantedDownloadPath;
    return base + L"/" + target;
  }
  if (!m_strDefaultDownloadURL.empty()) return m_strDefaultDownloadURL;
  if (m_bGrayScaleUser && !m_strOutsideDownloadUrlBeta.empty()) return m_strOutsideDownloadUrlBeta;
  return m_strOutsideDownloadUrl;
}

// Fills the header from the ServicePacksNum root. Each child element is one package in list order,
// and any bad package rejects the whole list. readPackageForce reads the per-package force fields,
// and readRootForceKeys writes the root's force keys into the installation.
bool COpFile::ParsePacksXml(const std::wstring& listPath, PacksHeader& header, bool readPackageForce,
                            bool readRootForceKeys) {
  pugi::xml_document document;
  if (!document.load_file(win32::ToNativePath(listPath).c_str())) return false;
  const pugi::xml_node root = document.child("ServicePacksNum");
  if (!root) return false;

  header.buildOption = Attribute(root, "build_option");
  header.versionId = Attribute(root, "VERSION_ID");
  header.liveUpdateId = Attribute(root, "LIVEUPDATE_ID");
  header.liveUpdateSubId = Attribute(root, "LIVEUPDATE_SUB_ID");
  header.percentControl = Attribute(root, "LIVEUPDATE_PERCENTCONTROL");
  // The list's texts end up in config\liveupdatecfg.ini and liveupdatecfg_ex.ini (the roll-out
  // memory, the version stamp, the force keys) and in the log: ids must be plain numbers and
  // no text may hold a control character, which could add lines read back as keys.
  if (!IsDecimalId(header.liveUpdateId) || !IsDecimalId(header.liveUpdateSubId) ||
      HasControlCharacters(header.buildOption) || HasControlCharacters(header.versionId) ||
      HasControlCharacters(header.percentControl)) {
    LogError(kListWhere, L"升级列表的版本信息不合法: LIVEUPDATE_ID=" + header.liveUpdateId + L",LIVEUPDATE_SUB_ID=" +
                             header.liveUpdateSubId + L",VERSION_ID=" + header.versionId);
    return false;
  }

  // Every force key value is checked before any is written, so a single bad value leaves none of
  // them written.
  if (readRootForceKeys) {
    std::vector<std::pair<std::wstring, std::wstring>> forceKeys;
    for (const std::wstring& key : ForceKeySet()) {
      const std::wstring value = Attribute(root, win32::WideToUtf8(key).c_str());
      if (HasControlCharacters(value)) {
        LogError(kListWhere, L"升级列表的属性不合法:" + key + L"=" + value);
        return false;
      }
      if (!value.empty()) forceKeys.emplace_back(key, value);
    }
    for (const auto& [key, value] : forceKeys) WriteForceKey(m_strInstallDir, key, value);
  }

  // The package vector is cleared so a reused header holds only this list's packages.
  header.packs.clear();
  for (const pugi::xml_node& element : root.children()) {
    if (element.type() != pugi::node_element) continue;
    PackInfo pack;
    pack.name = win32::Utf8ToWide(element.name());
    // as_int gives 0 for a missing size, which is accepted; only a negative size rejects the list.
    pack.size = element.attribute("size").as_int();
    if (pack.name.empty() || pack.size < 0) return false;
    // The name becomes a file of the update folder and a path on the server, and the archive
    // is installed only after its digest matched: a list that allows anything else is not
    // used at all.
    if (!IsPlainPackageName(pack.name)) {
      LogError(kListWhere, L"包名不是合法的文件名:" + pack.name);
      return false;
    }
    pack.md5 = Attribute(element, "md5");
    if (pack.md5.empty()) {
      LogError(kListWhere, L"包缺少md5:" + pack.name);
      return false;
    }
    // The force fields are read only when the caller asks, as GetNeedPackFiles does for the forced
    // list.
    if (readPackageForce) {
      pack.force = element.attribute("force").as_int();
      pack.forceRenameDataKey = Attribute(element, "FORCE_RENAMEDATAKEY");
    }
    if (HasControlCharacters(pack.md5) || HasControlCharacters(pack.forceRenameDataKey)) {
      LogError(kListWhere, L"升级列表的属性不合法:" + pack.name);
      return false;
    }
    header.packs.push_back(pack);
  }
  // A root without any package element counts as a failed parse.
  return !header.packs.empty();
}

// Decides which packages this pass downloads, and returns false when none apply or the list is
// unusable. On success, packs holds either the full package (the list's first entry) alone, or the
// patches listed after the installed base in list order. Both id pairs are set before the first
// failure that follows parsing, so the caller can log them.
bool COpFile::GetNeedPackFiles(const std::wstring& listPath, const std::wstring& updateIniPath,
                               std::vector<PackInfo>& packs, std::pair<long long, long long>& onlinePair,
                               std::pair<long long, long long>& installedPair, bool forcedList,
                               std::wstring& versionId) {
  versionId.clear();
  packs.clear();
  // The installed ids come from the configuration, which Init sets to "0" for a pending full
  // update or an interrupted install.
  installedPair = {TextToInt64(m_strLiveUpdateId), TextToInt64(m_strLiveUpdateSubId)};
  onlinePair = {0, 0};

  PacksHeader header;
  if (!ParsePacksXml(listPath, header, forcedList, false)) {
    LogError(kNeedWhere, forcedList ? L"解析force_servicepack.xml文件失败" : L"解析servicepacksNum.xml文件失败");
    return false;
  }
  versionId = header.versionId;
  // A list built for a different LIVEUPDATE_VERSION is never applied, whatever its ids.
  if (header.buildOption != m_strLiveUpdateVersion) {
    LogError(kNeedWhere, L"LIVEUPDATE_VERSION不匹配 " + m_strLiveUpdateVersion + L"->" + header.buildOption);
    return false;
  }
  onlinePair = {TextToInt64(header.liveUpdateId), TextToInt64(header.liveUpdateSubId)};
  const long long installedId = installedPair.first, onlineId = onlinePair.first;
  if (onlineId == 0) {
    LogError(kNeedWhere, L"线上配置版本号错误 LIVEUPDATE_ID=" + header.liveUpdateId);
    return false;
  }

  // The forced list brings its first package as soon as the online id differs from the installed
  // one, a lower id included, and skips the roll-out check.
  if (forcedList) {
    if (onlineId == installedId) {
      LogInfo(kNeedWhere,
              L"客户端版本已经是最新的 " + std::to_wstring(installedId) + L"->" + std::to_wstring(onlineId));
      return false;
    }
    packs.push_back(header.packs.front());
    if (!header.packs.front().forceRenameDataKey.empty())
      WriteForceKey(m_strInstallDir, L"FORCE_RENAMEDATAKEY", header.packs.front().forceRenameDataKey);
    return true;
  }

  // When the installed id is not positive, these comparisons are skipped and the base lookup below
  // chooses, which yields the full package.
  if (onlineId > 0 && installedId > 0) {
    if (onlineId < installedId) {
      LogInfo(kNeedWhere,
              L"客户端版本已经是最新的 " + std::to_wstring(installedId) + L"->" + std::to_wstring(onlineId));
      return false;
    }
    // Only a higher main id goes through the roll-out percentage. An equal main id compares sub
    // ids without it, so 5(2)->5(3) upgrades at once and 5(3)->5(3) does not.
    if (onlineId > installedId) {
      LogInfo(kNeedWhere, L"升级百分比控制:开始校验");
      if (!IsLegalInPercentControl(header)) {
        LogInfo(kNeedWhere, L"升级百分比控制:校验结束，暂缓升级。");
        return false;
      }
      LogInfo(kNeedWhere, L"升级百分比控制:校验结束，准备升级。");
    } else {
      const long long installedSubId = TextToInt64(m_strLiveUpdateSubId), onlineSubId = onlinePair.second;
      const std::wstring ids = IdLine(installedId, installedSubId, onlineId, onlineSubId);
      if (installedSubId < 0 || onlineSubId < 0) {
        LogInfo(kNeedWhere, L"客户端本地配置或线上配置子版本存在负值，请检查:SubID " + ids);
        return false;
      }
      if (onlineSubId <= installedSubId) {
        LogInfo(kNeedWhere, L"客户端版本已经是最新的:SubID " + ids);
        return false;
      }
      LogInfo(kNeedWhere, L"准备升级信息 " + ids);
    }
  }

  // For an unusable installation, base becomes "?". No package name can equal it, because
  // IsPlainPackageName refuses '?', so the search below finds nothing and the full package is
  // chosen.
  std::wstring base = GetBasePackageId(updateIniPath);
  if (installedId <= 0 || base.empty()) {
    const wchar_t* reason = installedId <= 0 ? L"需全量升级(liveupdatecfg.ini内版本号<=0)."
                                             : L"需全量升级(计算update.ini的md5为空或update.ini不存在).";
    LogInfo(kNeedWhere, reason + std::wstring(L" nOldId=") + std::to_wstring(installedId) + L",nNewID=" +
                            std::to_wstring(onlineId) + L", strMd5=" + base + L".");
    base = L"?";
  }

  const std::vector<PackInfo>& listed = header.packs;
  // A list without packages offers nothing to install, not even a full package.
  if (listed.empty()) {
    LogError(kNeedWhere, L"升级列表中没有升级包");
    return false;
  }
  // Index 0 is the full package and is never a base, so the search starts at 1 and stops at the
  // first match. With packages full, p1, p2, p3 and base p1, the pass gets p2 and p3.
  size_t baseIndex = 0;
  for (size_t i = 1; i < listed.size() && baseIndex == 0; ++i)
    if (listed[i].name == base) baseIndex = i;
  if (baseIndex == 0) {
    LogInfo(kNeedWhere, L"全量升级(未找到md5对应的基准包). nOldId=" + std::to_wstring(installedId) + L",nNewID=" +
                            std::to_wstring(onlineId) + L", strMd5=" + base + L".");
    packs.push_back(listed.front());
    return true;
  }
  packs.assign(listed.begin() + static_cast<std::ptrdiff_t>(baseIndex) + 1, listed.end());
  // The base is the last listed package, so the installation already has every patch.
  if (packs.empty()) {
    LogInfo(kNeedWhere, L"基准包已经是最新的,无需更新!");
    return false;
  }

  // A chain that weighs half as much again as the full package is not worth applying.
  double chainSize = 0;
  for (const PackInfo& pack : packs) chainSize += pack.size;
  const float fullLimit = static_cast<float>(listed.front().size) * 1.5f;
  // With a full package of 100 the limit is 150. Patches of 80 and 70 sum to 150, reach the limit
  // and are replaced by the full package alone.
  if (chainSize >= fullLimit) packs.assign(1, listed.front());
  return true;
}

// Tells whether this installation falls inside the staged roll-out. An empty or out-of-range
// percentage lets everyone through. A remembered "id:threshold" for the same online id is reused;
// otherwise a new threshold is drawn and stored before comparing, so each installation keeps one
// draw per online id.
bool COpFile::IsLegalInPercentControl(const PacksHeader& header) {
  if (header.percentControl.empty()) {
    LogInfo(kPercentWhere, L"升级百分比:线上配置字段" + header.percentControl + L"%无效，无需校验百分比");
    return true;
  }
  // Text without leading digits reads as 0, a 0% roll-out, which is in range and holds back every
  // threshold from 1 up.
  const int percent = TextToInt(header.percentControl);
  if (percent < 0 || percent > 100) {
    LogInfo(kPercentWhere, L"升级百分比:线上配置百分比" + std::to_wstring(percent) + L"%无效，无需校验百分比");
    return true;
  }

  const size_t colon = m_strVersionPercent.find(L':');
  // The remembered threshold counts only for the same LIVEUPDATE_ID, so a new online id draws
  // again.
  if (colon != std::wstring::npos && m_strVersionPercent.substr(0, colon) == header.liveUpdateId) {
    const std::wstring thresholdText = m_strVersionPercent.substr(colon + 1);
    const int threshold = TextToInt(thresholdText);
    // A remembered threshold of 0, including text without digits, always upgrades.
    if (threshold == 0) {
      LogInfo(kPercentWhere, L"升级百分比:本地阈值为" + thresholdText + L"%，准备升级。");
      return true;
    }
    // A remembered threshold outside 1..100 falls through to upgrading. With threshold 40, a 30%
    // roll-out waits, and 40% or more upgrades.
    if (threshold >= 1 && threshold <= 100 && percent < threshold) {
      LogInfo(kPercentWhere, L"升级百分比:升级阈值" + std::to_wstring(threshold) + L"% 超过线上值" +
                                 std::to_wstring(percent) + L"%，暂缓升级。");
      return false;
    }
    LogInfo(kPercentWhere, L"升级百分比:升级阈值" + std::to_wstring(threshold) + L"% 未超过线上值" +
                               std::to_wstring(percent) + L"%，准备升级。");
    return true;
  }

  // A supplied function can replace the random draw, which gives a fixed threshold.
  const int threshold = m_drawRolloutThreshold ? m_drawRolloutThreshold() : DrawThreshold();
  m_strVersionPercent = header.liveUpdateId + L":" + std::to_wstring(threshold);
  // The threshold is stored before the decision, so an installation held back now keeps the same
  // threshold, such as "12345:46", on the next check.
  WriteIniValueFlushed(m_strInstallDir + L"\\config\\liveupdatecfg.ini", L"LIVEUPDATE_CFG",
                       L"LIVEUPDATE_VERSIONPERCENT", m_strVersionPercent);
  // Drawing 46 means a 50% roll-out upgrades and a 45% roll-out waits, the same rule as for a
  // remembered threshold.
  if (percent >= threshold) {
    LogInfo(kPercentWhere, L"升级百分比:新建阈值" + std::to_wstring(threshold) + L"%未超过线上值" +
                               std::to_wstring(percent) + L"%，准备升级。");
    return true;
  }
  LogInfo(kPercentWhere, L"升级百分比:新建阈值" + std::to_wstring(threshold) + L"% 超过线上值" +
                             std::to_wstring(percent) + L"%，暂缓升级。");
  return false;
}
