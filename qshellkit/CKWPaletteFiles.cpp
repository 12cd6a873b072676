// The palette and font files of the configuration folder. Their element and attribute names
// are the file format:
//   <any root><QZPALETTE>
//     <COLORES><COLOR NAME= R= G= B= A=/>...</COLORES>
//     <BITMAPS><BITMAP NAME= PATH=/>...</BITMAPS>
//     <APP_MAP><COLORES><COLOR KEY= VALUE=/>...</COLORES></APP_MAP>
//   </QZPALETTE></any root>
// and for fonts <Q_FONTS><FONT NAME= FAMILY= SIZE= WEIGHT= UNDERLINE= ITALIC= TYPE=/></Q_FONTS>
// with <APP_MAP><Q_APP_FONT><FONT KEY= VALUE=/></Q_APP_FONT></APP_MAP>.
// Entries with missing or out-of-range values are skipped; a file that cannot be read or parsed
// gives a warning naming it and loads nothing.
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>

#include <climits>
#include <cmath>

#include "qshellkit/AppPaths.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

QString paletteFileName(CLIENT_SKIN_COLOR style) {
  switch (style) {
    case CLIENT_SKIN_WHITE: return "palette_white.xml";
    case CLIENT_SKIN_GRAY: return "palette_gray.xml";
    default: return "palette.xml";
  }
}

QString fontFileName(KW_APP_FONT_TYPE type) {
  return type == KW_APP_FONT_ST ? "palette_font_st.xml" : "palette_font.xml";
}

// Every `tag` element below the element that `path` reaches from the root, step by step through
// the first child element of each name; none when a step finds nothing.
QList<QDomElement> elementsAt(const QDomDocument& document, const QString& path, const QString& tag) {
  QDomElement element = document.documentElement();
  for (const QString& step : path.split('/')) {
    element = element.firstChildElement(step);
    if (element.isNull()) return {};
  }
  QList<QDomElement> found;
  const QDomNodeList nodes = element.elementsByTagName(tag);
  for (int i = 0; i < nodes.size(); ++i) {
    const QDomElement item = nodes.at(i).toElement();
    if (!item.isNull()) found.append(item);
  }
  return found;
}

// A colour component: absent or empty gives the default, anything else its decimal value.
int component(const QDomElement& element, const QString& name, int absent) {
  const QString text = element.attribute(name);
  return text.isEmpty() ? absent : text.toInt();
}

bool isComponent(int value) { return static_cast<unsigned>(value) <= 255; }

}  // namespace

bool CKWPaletteLoad::readPaletteDocument(const QString& fileName, QDomDocument& document) {
  const QString path = getStorageFilePath(KW_FOLDER_CONFIG, QString(), fileName, false);
  if (path.isEmpty()) {
    qWarning("palette file %s is missing from %s", qUtf8Printable(fileName),
             qUtf8Printable(getDefaultFolderPath(KW_FOLDER_CONFIG)));
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    qWarning("cannot read the palette file %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
    return false;
  }
  QString error;
  int line = 0, column = 0;
  if (!document.setContent(QString::fromUtf8(file.readAll()), &error, &line, &column)) {
    qWarning("palette file %s is not well-formed (line %d, column %d): %s", qUtf8Printable(path), line, column,
             qUtf8Printable(error));
    return false;
  }
  return true;
}

bool CKWPaletteLoad::readSkinTables(CLIENT_SKIN_COLOR style, SkinTables& tables) {
  QDomDocument document;
  if (!readPaletteDocument(paletteFileName(style), document)) return false;

  for (const QDomElement& color : elementsAt(document, "QZPALETTE/COLORES", "COLOR")) {
    const QString name = color.attribute("NAME");
    const int r = component(color, "R", 0), g = component(color, "G", 0), b = component(color, "B", 0);
    const int a = component(color, "A", 255);
    if (name.isEmpty() || tables.colors.contains(name)) continue;  // the first definition of a name counts
    if (!isComponent(r) || !isComponent(g) || !isComponent(b) || !isComponent(a)) continue;
    tables.colors.insert(name, new QColor(r, g, b, a));
    tables.colorStrings.insert(name, QString("rgba(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(a));
  }

  const bool qrc = isQrcMode();
  for (const QDomElement& bitmap : elementsAt(document, "QZPALETTE/BITMAPS", "BITMAP")) {
    const QString name = bitmap.attribute("NAME");
    QString path = bitmap.attribute("PATH");
    if (name.isEmpty() || path.isEmpty()) continue;
    path.replace('\\', '/');
    if (!path.startsWith("res/QMod")) continue;
    tables.imagePaths.insert(name, qrc ? ":/" + path : getResourcePath(path, QString()));
  }

  for (const QDomElement& key : elementsAt(document, "QZPALETTE/APP_MAP/COLORES", "COLOR")) {
    const QString name = key.attribute("KEY"), value = key.attribute("VALUE");
    if (!name.isEmpty() && !value.isEmpty()) tables.colorKeys.insert(name, value);
  }
  return true;
}

void CKWPaletteLoad::loadFonts() {
  QDomDocument document;
  if (!readPaletteDocument(fontFileName(s_appFontType), document)) return;

  m_fontKeys.clear();
  for (const QDomElement& key : elementsAt(document, "QZPALETTE/APP_MAP/Q_APP_FONT", "FONT")) {
    const QString name = key.attribute("KEY"), value = key.attribute("VALUE");
    if (!name.isEmpty() && !value.isEmpty()) m_fontKeys.insert(name, value);
  }

  m_fontSpecs.clear();
  for (const QDomElement& font : elementsAt(document, "QZPALETTE/Q_FONTS", "FONT")) {
    const QString name = font.attribute("NAME"), family = font.attribute("FAMILY");
    const float size = font.attribute("SIZE").toFloat();  // 0 when absent
    if (name.isEmpty() || family.isEmpty() || !(size > 0)) continue;
    if (!std::isfinite(size) || size >= static_cast<float>(INT_MAX)) {
      qWarning("font %s: the size %s is out of range", qUtf8Printable(name), qUtf8Printable(font.attribute("SIZE")));
      continue;
    }
    FontSpec spec;
    spec.family = family;
    spec.size = static_cast<int>(size);  // 10.7 is 10
    if (font.hasAttribute("WEIGHT")) spec.weight = font.attribute("WEIGHT");
    spec.underline = font.attribute("UNDERLINE") == "true";
    spec.italic = font.attribute("ITALIC") == "true";
    spec.pixelSize = font.attribute("TYPE") == "px";
    m_fontSpecs.insert(name, spec);
  }
}
