/*
 * Escapes UTF-8 byte by byte: IsKeptByte lets its bytes pass, every other byte becomes "%" and two
 * lower-case hex digits, and the length check comes only after the whole result is built.
 */
#include "text/UrlEscape.h"

namespace urlescape {

bool IsKeptByte(unsigned char c) {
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

bool EscapeUtf8(const std::string& utf8, int maxLength, std::string& escaped) {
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
  // With maxLength 10, a 10-character result fails, since its terminator makes 11.
  if (static_cast<long long>(escaped.size()) + 1 > maxLength) {
    escaped.clear();
    return false;
  }
  return true;
}

}  // namespace urlescape
