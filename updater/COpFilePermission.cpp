// COpFile: the upgrade permission request's address and the reading of its reply.
#include <json/json.h>

#include <exception>
#include <memory>

#include "COpFile.h"
#include "LogFile.h"
#include "TextUtil.h"
#include "UpgradePermission.h"

namespace {

// Tag for every log line written while parsing the reply, including those from RefuseMember, so a
// refused member is reported under the parser's name.
const char kParseWhere[] = "COpFile::ParseUpdateData";

// The reply's members as the JSON library converts them; a member of a type that cannot be
// converted refuses the whole reply instead of throwing out of the worker.
bool ReadInt(const Json::Value& parent, const char* name, int defaultValue, int& out) {
  // Callers pass only objects, so a missing member reads as null and takes defaultValue; for
  // example, a reply without CacheExpire gives 0.
  const Json::Value& value = parent[name];
  if (value.isNull()) {
    out = defaultValue;
    return true;
  }
  // jsoncpp accepts int-range numbers, booleans and null here. A text such as "5", or a number
  // beyond the int range, refuses the reply, while true reads as 1.
  if (!value.isConvertibleTo(Json::intValue)) return false;
  out = value.asInt();
  return true;
}

bool ReadBool(const Json::Value& parent, const char* name, bool& out) {
  const Json::Value& value = parent[name];
  // There is no default: jsoncpp treats null and any number as convertible to a boolean, so a
  // missing canUpgrade reads false and a number other than 0 reads true.
  if (!value.isConvertibleTo(Json::booleanValue)) return false;
  out = value.asBool();
  return true;
}

bool ReadText(const Json::Value& parent, const char* name, std::string& out) {
  const Json::Value& value = parent[name];
  // Texts, numbers, booleans and null all pass through asString. A missing member becomes empty
  // text and the number 5 becomes "5".
  if (value.isArray() || value.isObject()) return false;
  out = value.asString();
  return true;
}

// Only logs; callers pair it with false through the comma operator so that they log and return in
// one statement.
void RefuseMember(const char* name) {
  LogError(kParseWhere, std::wstring(L" json field [") + win32::Utf8ToWide(name) + L"] 类型错误.");
}

}  // namespace

std::wstring COpFile::UrlFmtParam(const std::wstring& serviceBase) {
  // An empty result means no request can be made, the same as when a required parameter is
  // missing.
  if (serviceBase.empty()) return std::wstring();
  std::wstring url = serviceBase;
  if (url.back() == L'/') url.pop_back();

  const UpgradeRequestParams params = CollectUrlParams();
  // userId is appended even when it is empty; only the four parameters below are required.
  url += L"/api/User/PcUpgrade?osType=pc&userId=" + EncodeQueryValue(params.userId);
  const std::pair<const wchar_t*, const std::wstring*> required[] = {
      {L"appKey", &params.appKey},
      {L"appVersionName", &params.appVersionName},
      {L"deviceId", &params.deviceId},
      {L"line", &params.line},
  };
  // Parameters are appended in array order, and the first empty one is named in the log and
  // abandons the whole address.
  for (const auto& [name, value] : required) {
    if (value->empty()) {
      LogError("COpFile::UrlFmtParam", std::wstring(L"UrlFmtParam: itMap.first=") + name + L",itMap.second.IsEmpty()");
      return std::wstring();
    }
    url += std::wstring(L"&") + name + L"=" + EncodeQueryValue(*value);
  }
  return url;
}

bool COpFile::ParseUpdateData(const std::string& reply, UpgradePermission& permission) {
  // The reply is examined only as UTF-8 text; anything else is refused like a bad reply.
  if (!win32::IsValidUtf8(reply)) {
    LogError(kParseWhere, L" reply is not valid UTF-8.");
    return false;
  }
  Json::Value root;
  std::string errors;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  bool parsed = false;
  try {
    parsed = reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors);
  } catch (const std::exception& error) {
    // The reader throws on text nested deeper than it follows: malformed, like any other.
    errors = error.what();
  }
  // A failed parse and a parse that reports errors are both refused.
  if (!parsed) {
    LogError(kParseWhere, L"Json Parse 失败!");
    return false;
  }
  if (!errors.empty()) {
    LogError(kParseWhere, L" Json Parse exist error msg:" + win32::Utf8ToWide(errors));
    return false;
  }
  // A reply that is just "null" parses without error but carries no members.
  if (root.isNull()) {
    LogError(kParseWhere, L" root is NULL.");
    return false;
  }
  // Every lookup below runs only on an object root.
  if (!root.isObject()) {
    LogError(kParseWhere, L" root is not an object.");
    return false;
  }

  // Status defaults to 0, so a reply without Status is refused by the check that follows.
  int cacheExpire = 0, status = 0;
  std::string message;
  if (!ReadInt(root, "CacheExpire", 0, cacheExpire)) return RefuseMember("CacheExpire"), false;
  if (!ReadText(root, "Message", message)) return RefuseMember("Message"), false;
  if (!ReadInt(root, "Status", 0, status)) return RefuseMember("Status"), false;
  // Only a status of exactly 1 goes on; the server's message is logged with any other value.
  if (status != 1) {
    LogError(kParseWhere, L" json status!=1.status=" + std::to_wstring(status) + L",msg=" + win32::Utf8ToWide(message));
    return false;
  }

  // isMember tells a missing Data apart from a present one of the wrong type, which RefuseMember
  // reports instead.
  if (!root.isMember("Data")) {
    LogError(kParseWhere, L" json missing [Data] field.");
    return false;
  }
  const Json::Value& data = root["Data"];
  if (!data.isObject()) return RefuseMember("Data"), false;
  bool canUpgrade = false;
  if (!ReadBool(data, "canUpgrade", canUpgrade)) return RefuseMember("canUpgrade"), false;

  // Like Data, info must be present and must be an object.
  if (!data.isMember("info")) {
    LogError(kParseWhere, L" json missing [info] field.");
    return false;
  }
  const Json::Value& info = data["info"];
  if (!info.isObject()) return RefuseMember("info"), false;
  int isForceUpgrade = 0;
  std::string appKey, versionName, line, downloadPath;
  if (!ReadInt(info, "isForceUpgrade", 0, isForceUpgrade)) return RefuseMember("isForceUpgrade"), false;
  if (!ReadText(info, "appKey", appKey)) return RefuseMember("appKey"), false;
  if (!ReadText(info, "versionName", versionName)) return RefuseMember("versionName"), false;
  if (!ReadText(info, "line", line)) return RefuseMember("line"), false;
  if (!ReadText(info, "downloadPath", downloadPath)) return RefuseMember("downloadPath"), false;
  // These three are required: missing or empty, they refuse the reply without a log line.
  if (appKey.empty() || versionName.empty() || line.empty()) return false;
  // These texts go into addresses, the log and config\liveupdatecfg_ex.ini: a line break in
  // them would add lines to the INI file that are read back as keys.
  const std::pair<const char*, const std::string*> texts[] = {
      {"appKey", &appKey}, {"versionName", &versionName}, {"line", &line}, {"downloadPath", &downloadPath}};
  for (const auto& [name, text] : texts) {
    if (HasControlCharacters(win32::Utf8ToWide(*text))) {
      LogError(kParseWhere, std::wstring(L" json field [") + win32::Utf8ToWide(name) + L"] 含有控制字符.");
      return false;
    }
  }

  // For example, versionName "stable" with line "beta" is staged under line "release".
  if (versionName == "stable" && line != "release") {
    LogInfo(kParseWhere, L"配置后台，stable版本未返回release，稳定版强制改为release");
    line = "release";
  }
  // With no installed version known, the server's version is kept as given.
  const std::string installed = win32::WideToUtf8(m_strProductVersion);
  // The server never moves the target below the installed version: the local version replaces
  // versionName when IsLocalVersionNewer says it is newer.
  if (!installed.empty() && IsLocalVersionNewer(installed, versionName)) {
    LogInfo(kParseWhere, L"本地版本号大于服务端返回的版本号,用本地版本号 " + win32::Utf8ToWide(versionName) + L"->" +
                             m_strProductVersion);
    versionName = installed;
  }

  // permission is written only here, after every check, so every false return leaves it untouched.
  permission.canUpgrade = canUpgrade;
  permission.versionName = versionName;
  permission.downloadPath = downloadPath;
  // For example, appKey "k", version "2.1" and line "release" give "k/2.1/release".
  permission.targetPath = appKey + "/" + versionName + "/" + line;
  // Only exactly 1 forces the upgrade; 0, a missing member or 2 do not.
  permission.forced = isForceUpgrade == 1;
  // CacheExpire is passed on unchanged; it is 0 when absent.
  permission.checkIntervalMinutes = cacheExpire;
  return true;
}
