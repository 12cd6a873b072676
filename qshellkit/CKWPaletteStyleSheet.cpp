// The stylesheet preprocessor. A Qss file under APP/Qss names colours, fonts and images by
// palette key ("$color(key)$", "$font(key)$", "$image(name)$") and shares rules through
// '#include "common.qss"' lines; the result is a plain Qt stylesheet of the instance's skin.
//
// The main file is read once per instance and name; included files are read on every call.
// Included texts go first, each once, in the order they were first named, then the rest of
// the file; includes inside included files are not expanded.
#include <QCoreApplication>
#include <QFile>

#include "qshellkit/AppPaths.h"
#include "qshellkit/AppPathsInternal.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

// UTF-8 text of a file, or an empty string (with a warning) when it cannot be read.
QString readTextFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) {
    qWarning("stylesheet %s is missing", qUtf8Printable(path));
    return QString();
  }
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    qWarning("cannot read the stylesheet %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
    return QString();
  }
  return QString::fromUtf8(file.readAll());
}

QString readQssFile(const QString& fileName) {
  return readTextFile(withExistingCase(QString("%1/Qss/%2").arg(QCoreApplication::applicationDirPath(), fileName)));
}

}  // namespace

QString CKWPaletteLoad::getStyleSheet(const QString& fileName) {
  if (fileName.isEmpty()) return QString();
  auto raw = m_styleSheets.find(fileName);
  if (raw == m_styleSheets.end()) raw = m_styleSheets.insert(fileName, readQssFile(fileName));
  if (raw->isEmpty()) return QString();

  QString rest = *raw;
  QStringList included;
  for (int at = m_sRegex.indexIn(rest, 0); at != -1; at = m_sRegex.indexIn(rest, 0)) {
    const QString text = readQssFile(m_sRegex.cap(1));
    if (!included.contains(text)) included.append(text);
    rest.remove(at, m_sRegex.matchedLength());
  }
  return converStyleSheetFromPalette(included.join("\n") + rest);
}

QString CKWPaletteLoad::getTradeCommonStyleSheet() {
  const QString path = getStorageFilePath(KW_FOLDER_CONFIG, QString(), "CommonControlTrade.qss", false);
  if (path.isEmpty()) {
    qWarning("stylesheet CommonControlTrade.qss is missing from %s",
             qUtf8Printable(getDefaultFolderPath(KW_FOLDER_CONFIG)));
    return QString();
  }
  return converStyleSheetFromPalette(readTextFile(path));
}

QString CKWPaletteLoad::converStyleSheetFromPalette(const QString& text, bool) {
  if (text.isEmpty() || !text.contains('$')) return text;
  QString converted = replaceKeyStyleSheetWithKey(text, "color");
  converted = replaceKeyStyleSheetWithKey(converted, "font");
  return replaceKeyStyleSheetWithKey(converted, "image");
}

// Replaces the placeholders of one kind in text order. The scan goes on after each inserted
// value, so a value that holds an opening of the same kind (a font family "$font(") is not
// scanned again and cannot keep the loop going.
QString CKWPaletteLoad::replaceKeyStyleSheetWithKey(const QString& text, const QString& kind) {
  if (kind.isEmpty()) return text;
  const QString open = QString("$%1(").arg(kind);
  const QString close = ")$";
  QString result = text;
  int from = 0;
  for (;;) {
    const int start = result.indexOf(open, from);
    if (start < 0) break;
    const int end = result.indexOf(close, start);
    if (end < 0) break;  // an unclosed placeholder and those after it stay as written
    const int keyStart = start + open.size();
    const QString value = getReplaceStr(result.mid(keyStart, end - keyStart), kind);
    result.replace(start, end + close.size() - start, value);
    from = start + value.size();
  }
  return result;
}

QString CKWPaletteLoad::getReplaceStr(const QString& key, const QString& kind) {
  if (kind == "color") return getCustomColorString(key);
  if (kind == "font") return getCustomFontString(key);
  if (kind == "image") return getCustomImagePath(key);
  return QString();
}
