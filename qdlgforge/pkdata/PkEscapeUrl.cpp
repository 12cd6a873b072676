#include "qdlgforge/pkdata/PkEscapeUrl.h"

#include <QByteArray>

namespace {

bool IsKept(unsigned char c) {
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
    case '%':
      return true;
    default:
      return false;
  }
}

}  // namespace

QString escapeUrl(const QString& text, int maxLength, int /*flags*/) {
  static const char kHex[] = "0123456789abcdef";
  const QByteArray utf8 = text.toUtf8();
  QByteArray escaped;
  escaped.reserve(utf8.size() * 3);
  for (char byte : utf8) {
    unsigned char c = static_cast<unsigned char>(byte);
    if (IsKept(c)) {
      escaped.append(byte);
    } else {
      escaped.append('%');
      escaped.append(kHex[c >> 4]);
      escaped.append(kHex[c & 0x0F]);
    }
  }
  if (static_cast<qint64>(escaped.size()) + 1 > maxLength) return QString();
  return QString::fromLatin1(escaped);
}
