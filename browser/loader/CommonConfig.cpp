#include "browser/loader/CommonConfig.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kwloader {
namespace {

bool IsElementFor(const rapidjson::Value& element, const std::string& key) {
  if (!element.IsObject()) return false;
  auto found = element.FindMember("key");
  if (found == element.MemberEnd() || !found->value.IsString()) return false;
  const rapidjson::Value& name = found->value;
  return name.GetStringLength() == key.size() && std::memcmp(name.GetString(), key.data(), key.size()) == 0;
}

}  // namespace

bool ParseCommonConfigEx(const char* text, int length, const std::string& key, int& value) {
  if (!text || length < 1) return false;
  size_t size = static_cast<size_t>(length);
  // The updater accepts the file with a byte-order mark, so the loader must too, or the
  // limit would silently fall back to 100: skipped here whatever the parser would make of it.
  if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    size -= 3;
  }
  rapidjson::Document document;
  document.Parse<rapidjson::kParseValidateEncodingFlag>(text, size);
  if (document.HasParseError() || !document.IsObject()) return false;
  auto config = document.FindMember("keyValueConfig");
  if (config == document.MemberEnd() || !config->value.IsObject()) return false;
  for (const auto& member : config->value.GetObject()) {
    if (!member.value.IsArray()) continue;
    for (const rapidjson::Value& element : member.value.GetArray()) {
      if (!IsElementFor(element, key)) continue;
      auto found = element.FindMember("value");
      // IsInt: an integer token (no fraction, no exponent) within the 32-bit range.
      if (found == element.MemberEnd() || !found->value.IsInt()) continue;
      value = found->value.GetInt();
      return true;
    }
  }
  return false;
}

}  // namespace kwloader
