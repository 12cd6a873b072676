/*
 * Hands the text's UTF-8 bytes to urlescape::EscapeUtf8 and reads its output back as Latin-1; a
 * failed escape gives an empty QString.
 */
#include "qdlgforge/pkdata/PkEscapeUrl.h"

#include <QByteArray>

#include <string>

#include "text/UrlEscape.h"

QString escapeUrl(const QString& text, int maxLength, int /*flags*/) {
  const QByteArray utf8 = text.toUtf8();
  std::string escaped;
  if (!urlescape::EscapeUtf8(std::string(utf8.constData(), static_cast<size_t>(utf8.size())), maxLength, escaped))
    return QString();
  return QString::fromLatin1(escaped.data(), static_cast<int>(escaped.size()));
}
