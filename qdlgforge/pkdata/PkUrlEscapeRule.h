// The byte rule of report-URL escaping, shared by QDlgForge's escapeUrl and ElementKit's
// URLEncode so that both escape alike. Header-only and free of Qt: each library that includes
// it keeps its own hidden copy of the same code.
#pragma once

#include <string>

namespace pkurl {

// A-Z, a-z, 0-9, ! ' ( ) * - . / : _ ~ and % pass unchanged; % passes so that escaped text
// passes through again unchanged.
inline bool IsKeptByte(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '/':
    case ':':
    case '_':
    case '~':
    case '%': return true;
    default: return false;
  }
}

// The UTF-8 bytes escaped: every other byte becomes "%" and two lower-case hex digits
// ("=" gives "%3d"). False, with `escaped` empty, when the result and its terminating zero
// need more than `maxLength` characters.
inline bool EscapeUtf8(const std::string& utf8, int maxLength, std::string& escaped) {
  static const char kHex[] = "0123456789abcdef";
  escaped.clear();
  escaped.reserve(utf8.size() * 3);
  for (char byte : utf8) {
    unsigned char c = static_cast<unsigned char>(byte);
    if (IsKeptByte(c)) {
      escaped.push_back(byte);
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 0x0F]);
    }
  }
  if (static_cast<long long>(escaped.size()) + 1 > maxLength) {
    escaped.clear();
    return false;
  }
  return true;
}

}  // namespace pkurl
