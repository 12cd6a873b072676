// COpFile: the remote switch files of the user's template (commonConfig.view.txt and
// request_http_url.view.txt).
#include <json/json.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "COpFile.h"
#include "LogFile.h"
#include "TextUtil.h"

namespace {

// GetPrivateProfileStringW truncates longer values to 255 characters plus the terminator.
constexpr DWORD kTemplateValueChars = 256;

std::wstring ReadProfileValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  WCHAR value[kTemplateValueChars] = {};
  // A missing file, section or key yields empty text.
  GetPrivateProfileStringW(section, key, L"", value, kTemplateValueChars, file.c_str());
  return value;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A directory at the path counts as no file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WithoutBom(const std::string& text) {
  // Strips one UTF-8 byte order mark; any other text, including text shorter than three bytes, is
  // returned as it is.
  return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

// A switch's value nested deeper than this is malformed (the files hold flat lists).
constexpr int kDeepestValue = 100;

// The same value as a jsoncpp value, members in document order (a later duplicate name
// replaces the earlier one, as jsoncpp's own reader does); false for a value nested deeper
// than kDeepestValue, which is not followed.
bool ToJsonValue(const rapidjson::Value& value, Json::Value& out, int depth = 0) {
  // The top value has depth 0, so at most 101 levels are converted.
  if (depth > kDeepestValue) return false;
  switch (value.GetType()) {
    case rapidjson::kNullType: out = Json::Value(); return true;
    case rapidjson::kFalseType: out = Json::Value(false); return true;
    case rapidjson::kTrueType: out = Json::Value(true); return true;
    case rapidjson::kStringType:
      out = Json::Value(std::string(value.GetString(), value.GetStringLength()));
      return true;
    case rapidjson::kNumberType:
      // Integers that fit Int64, negatives included, stay signed; larger integers become UInt64
      // and fractional numbers become double.
      if (value.IsInt64()) out = Json::Value(static_cast<Json::Int64>(value.GetInt64()));
      else if (value.IsUint64()) out = Json::Value(static_cast<Json::UInt64>(value.GetUint64()));
      else out = Json::Value(value.GetDouble());
      return true;
    case rapidjson::kArrayType: {
      Json::Value array(Json::arrayValue);
      for (const auto& item : value.GetArray()) {
        Json::Value converted;
        // One value that is too deep fails the whole conversion, not just its branch.
        if (!ToJsonValue(item, converted, depth + 1)) return false;
        array.append(converted);
      }
      out = array;
      return true;
    }
    case rapidjson::kObjectType: {
      Json::Value object(Json::objectValue);
      for (const auto& member : value.GetObject()) {
        Json::Value converted;
        if (!ToJsonValue(member.value, converted, depth + 1)) return false;
        object[std::string(member.name.GetString(), member.name.GetStringLength())] = converted;
      }
      out = object;
      return true;
    }
  }
  // Reached only for a type the switch does not list.
  return false;
}

// The comments and the trailing text that a lenient reader lets pass. Parsing is iterative:
// a file nested a million levels deep is malformed, never the end of the thread's stack.
constexpr unsigned kLenientParse =
    rapidjson::kParseCommentsFlag | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;
// The strict flag set accepts no comments and no text after the value, yet still parses
// iteratively.
constexpr unsigned kStrictParse = rapidjson::kParseIterativeFlag;

}  // namespace

// When lastuser.ini exists it alone decides: an empty name gives an empty template, and there is
// no fallback to path.ini.
void COpFile::GetUserTemplateName(std::wstring& templateName) {
  const std::wstring lastUser = m_strInstallDir + L"\\config\\user\\lastuser.ini";
  if (FileExists(lastUser)) {
    const std::wstring name = ReadProfileValue(lastUser, L"config", L"name");
    templateName = name.empty() ? std::wstring()
                                : ReadProfileValue(m_strInstallDir + L"\\config\\user\\" + name + L"\\userrightcfg.ini",
                                                   L"config", L"pathName");
    return;
  }
  const std::wstring mainPage =
      ReadProfileValue(m_strInstallDir + L"\\config\\template\\path.ini", L"default", L"mainpage");
  const size_t slash = mainPage.rfind(L'\\');
  templateName = slash == std::wstring::npos ? mainPage : mainPage.substr(slash + 1);
}

std::wstring COpFile::GetTemplateConfigDir() {
  // The trade-only build ignores the user and template.
  if (m_bTradeOnly) return m_strInstallDir + L"\\tradeConfig\\";
  std::wstring templateName;
  GetUserTemplateName(templateName);
  // Callers of this method never get an empty template, unlike callers of GetUserTemplateName.
  if (templateName.empty()) templateName = L"free";
  return m_strInstallDir + L"\\config\\Template\\" + templateName + L"\\";
}

bool COpFile::GetRemoteSwitchMap(std::map<std::string, Json::Value>& switches) {
  const char* where = "COpFile::GetRemoteSwitchMap";
  const std::wstring path = GetTemplateConfigDir() + L"commonConfig.view.txt";
  if (!FileExists(path)) {
    LogError(where, L"远程配置文件不存在:" + path);
    return false;
  }
  std::string text;
  // Empty text covers both an unreadable file and an empty one.
  ReadFileToString(path, text);
  if (text.empty()) {
    LogError(where, L"远程配置文件内容为空:" + path);
    return false;
  }
  const std::string json = WithoutBom(text);
  rapidjson::Document document;
  document.Parse<kLenientParse>(json.c_str(), json.size());
  // A malformed file or a non-object root fails without a log line.
  if (document.HasParseError() || !document.IsObject()) return false;
  const auto groups = document.FindMember("keyValueConfig");
  // Each member of keyValueConfig is a group; group names are ignored, and only their item arrays
  // are read.
  if (groups == document.MemberEnd() || !groups->value.IsObject()) return false;

  std::map<std::string, Json::Value> found;
  for (const auto& group : groups->value.GetObject()) {
    // Entries of the wrong shape are skipped rather than refusing the file.
    if (!group.value.IsArray()) continue;
    for (const auto& item : group.value.GetArray()) {
      if (!item.IsObject()) continue;
      const auto key = item.FindMember("key");
      const auto value = item.FindMember("value");
      std::string name;
      // An item without a key is stored under the empty name.
      if (key != item.MemberEnd()) {
        // A key without a text form (an array or an object) names nothing.
        if (key->value.IsArray() || key->value.IsObject()) continue;
        Json::Value keyValue;
        // jsoncpp gives the text form of the key: the number 5 becomes "5", true becomes "true"
        // and null becomes empty.
        ToJsonValue(key->value, keyValue);
        name = keyValue.asString();
      }
      Json::Value converted;
      // A missing value is stored as null; a value nested too deep abandons the whole file.
      if (value != item.MemberEnd() && !ToJsonValue(value->value, converted)) {
        LogError(where, L"远程配置文件嵌套过深:" + path);
        return false;
      }
      // A later item with the same name replaces the earlier one, even across groups.
      found[name] = converted;
    }
  }
  // switches changes only on success and holds exactly the switches of this file.
  switches.swap(found);
  LogInfo(where, L"远程配置文件解析成功:" + path);
  return true;
}

bool COpFile::IsSwitchToOldUpdateLogic() {
  const char* where = "COpFile::IsSwitchToOldUpdateLogic";
  std::map<std::string, Json::Value> switches;
  if (!GetRemoteSwitchMap(switches)) {
    LogError(where, L"获取远程配置失败");
    return false;
  }
  const auto found = switches.find("SwitchToOldUpdateLogic");
  // Only a JSON boolean counts: the text "true" or the number 1 leaves the switch off.
  if (found == switches.end() || !found->second.isBool()) {
    LogError(where, L"远程配置 SwitchToOldUpdateLogic 不存在或格式错误,默认不开启");
    return false;
  }
  const bool on = found->second.asBool();
  LogInfo(where, std::wstring(L"远程配置 SwitchToOldUpdateLogic=") + (on ? L"开启" : L"关闭"));
  return on;
}

// url is left unchanged whenever the file, the group or the item is missing or malformed.
void COpFile::GetConfigSwitchUrl(bool tradeOnly, std::wstring& url) {
  std::wstring path;
  if (tradeOnly) {
    path = m_strInstallDir + L"\\tradeConfig\\request_http_url.view.txt";
  } else {
    std::wstring templateName;
    GetUserTemplateName(templateName);
    // Unlike GetTemplateConfigDir, this has no "free" fallback: with no template it looks nowhere.
    if (templateName.empty()) return;
    path = m_strInstallDir + L"\\config\\Template\\" + templateName + L"\\request_http_url.view.txt";
  }
  std::string text;
  ReadFileToString(path, text);
  if (text.empty()) return;
  const std::string json = WithoutBom(text);
  rapidjson::Document document;
  // Strict parsing: a comment in this file refuses it, although commonConfig.view.txt accepts
  // comments.
  document.Parse<kStrictParse>(json.c_str(), json.size());
  if (document.HasParseError() || !document.IsObject()) return;
  const auto groups = document.FindMember("groups");
  if (groups == document.MemberEnd() || !groups->value.IsArray()) return;

  const char* wanted = tradeOnly ? "tradeconfig_switch" : "config_switch";
  for (const auto& group : groups->value.GetArray()) {
    if (!group.IsObject()) continue;
    const auto items = group.FindMember("items");
    if (items == group.MemberEnd() || !items->value.IsArray()) continue;
    for (const auto& item : items->value.GetArray()) {
      if (!item.IsObject()) continue;
      const auto key = item.FindMember("key");
      // The key is compared as a C string, so it must be exactly the wanted name.
      if (key == item.MemberEnd() || !key->value.IsString() || std::string(key->value.GetString()) != wanted) continue;
      const auto address = item.FindMember("url");
      // The first matching item ends the search, even when its url is missing or is not text.
      if (address != item.MemberEnd() && address->value.IsString())
        url = win32::Utf8ToWide(std::string(address->value.GetString(), address->value.GetStringLength()));
      return;
    }
  }
}
