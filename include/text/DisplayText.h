// Text from outside (the data centre's answers, the stock file) as it may be shown: control
// characters and the characters that turn the direction of what follows are dropped, so a
// name can neither break a cell into lines nor reverse its neighbours ("abc\u202Efed" would
// show as "abcdef"), and the text is cut to a length a cell can hold.
//
//   const QString name = CleanDisplayText(fromFile, 64);
#pragma once

#include <QString>

// Dropped: C0 controls (U+0000-001F), DEL, C1 controls (U+0080-009F), the embeddings and
// overrides U+202A-202E and the isolates U+2066-2069. Then at most `maxChars` characters are
// kept, never half of a surrogate pair.
inline QString CleanDisplayText(const QString& text, int maxChars) {
  QString clean;
  clean.reserve(qMin(text.size(), maxChars + 1));
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) continue;
    clean.append(c);
  }
  if (clean.size() > maxChars) {
    int end = maxChars;
    if (end > 0 && clean.at(end - 1).isHighSurrogate()) --end;
    clean.truncate(end);
  }
  return clean;
}
