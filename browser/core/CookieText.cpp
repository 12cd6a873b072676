/*
 * Checks and encodes the pieces of a global cookie and the JSON of cookie requests and answers.
 * Values are percent-encoded from UTF-8, names and domains are checked character by character, and
 * the answer JSON keeps the requested order.
 */
#include "CookieText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>
#include <cstring>

#include "platform/win32.h"

namespace kwcore {

namespace {

bool KeptAsIs(unsigned char byte) {
  // Letters, digits and the listed punctuation pass unchanged; the byte != 0 guard is needed
  // because strchr would match a 0 against the list's terminator.
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         (byte != 0 && std::strchr("!%'()*-./:_~", byte) != nullptr);
}

// `prefix` in lower case.
bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::string EscapeCookieValue(const std::wstring& value) {
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  // Example: "a é" gives "a%20%c3%a9", since each UTF-8 byte outside the kept set becomes % and
  // two lower-case hex digits.
  for (unsigned char byte : win32::WideToUtf8(value)) {
    if (KeptAsIs(byte)) {
      escaped += static_cast<char>(byte);
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
    // Once the escaped text grows past kMaxEscapedCookieValue, the result is empty text.
    if (escaped.size() > kMaxEscapedCookieValue) return std::string();
  }
  return escaped;
}

bool IsCookieName(const std::string& name) {
  // Names starting with __Secure- or __Host- in any letter case are refused, as are controls,
  // space, non-ASCII bytes and the token separators.
  if (name.empty() || StartsWithIgnoringCase(name, "__secure-") || StartsWithIgnoringCase(name, "__host-"))
    return false;
  for (unsigned char c : name)
    if (c <= 0x20 || c >= 0x7F || std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr) return false;
  return true;
}

bool IsCookieValue(const std::string& value) {
  for (unsigned char c : value)
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == ',' || c == ';' || c == '\\') return false;
  return true;
}

bool IsPlainCookieDomain(const std::wstring& domain) {
  if (domain.empty() || domain.size() > kMaxCookieDomain) return false;
  for (wchar_t c : domain)
    if (c <= L' ' || c == 0x7F || std::wcschr(L"/?#@\\;=", c) != nullptr) return false;
  return true;
}

bool ParseCookieNames(const std::string& json, std::vector<std::string>& names) {
  names.clear();
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
  const QJsonValue cookies = document.object().value(QStringLiteral("cookies"));
  if (!cookies.isArray()) return false;
  // Non-string entries are skipped, so {"cookies":[1,"a"]} gives just "a", and a list with no
  // strings gives false.
  for (const QJsonValue& item : cookies.toArray())
    if (item.isString()) names.push_back(item.toString().toStdString());
  return !names.empty();
}

std::string BuildCookieResultJson(const std::vector<std::string>& names,
                                  const std::map<std::string, std::string>& found) {
  QJsonArray cookies;
  for (const std::string& name : names) {
    auto value = found.find(name);
    // Names without a found value are left out, and order follows `names`: names [a,b] with found
    // {b:"1"} give {"cookies":[{"key":"b","value":"1"}]}.
    if (value == found.end()) continue;
    // QJsonObject writes its members sorted, so "key" comes before "value".
    cookies.append(QJsonObject{{QStringLiteral("key"), QString::fromStdString(name)},
                               {QStringLiteral("value"), QString::fromStdString(value->second)}});
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("cookies"), cookies}}).toJson(QJsonDocument::Compact).toStdString();
}

// Gives {"cookies":[]}.
std::string MakeEmptyCookieResult() { return BuildCookieResultJson({}, {}); }

}  // namespace kwcore
