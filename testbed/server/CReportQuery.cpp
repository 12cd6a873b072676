/*
 * Splits a raw query string into percent-decoded name-value pairs, kept in their order with
 * duplicates included, and looks up the first pair with a given name.
 */
#include "CReportQuery.h"

namespace testbed {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must be present: a "%" among the last two characters is copied as it is, so
    // "a%3" stays "a%3", while "%3d" and "%3D" both give "=".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

CReportQuery::CReportQuery(const std::string& rawQuery) {
  size_t start = 0;
  while (start <= rawQuery.size()) {
    size_t end = rawQuery.find('&', start);
    if (end == std::string::npos) end = rawQuery.size();
    const std::string part = rawQuery.substr(start, end - start);
    // Empty parts from "&&" or a trailing "&" are skipped; a part without "=" gets an empty value,
    // so Get returns "" for it rather than nothing.
    if (!part.empty()) {
      const size_t equals = part.find('=');
      if (equals == std::string::npos) m_params.emplace_back(PercentDecode(part), std::string());
      else m_params.emplace_back(PercentDecode(part.substr(0, equals)), PercentDecode(part.substr(equals + 1)));
    }
    // After the last part, end is the string's size, so start passes the size and the loop ends.
    start = end + 1;
  }
}

std::optional<std::string> CReportQuery::Get(const std::string& key) const {
  for (const auto& [name, value] : m_params)
    if (name == key) return value;
  return std::nullopt;
}

}  // namespace testbed
