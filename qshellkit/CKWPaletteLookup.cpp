// Lookups by key: colours (palette names or "COLOR_r_g_b[_a]" literals), fonts, images, and
// the texts stylesheets take. Every object is built once and cached.
#include "qshellkit/CKWPaletteLoad.h"

#include "qshellkit/QBaseFunc.h"

namespace {

QString rgbaText(int r, int g, int b, int a) { return QString("rgba(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(a); }

// The alpha of a literal: its fourth part when there are exactly four, else opaque.
int literalAlpha(const QStringList& parts) { return parts.size() == 4 ? parts[3].toInt() : 255; }

}  // namespace

// "COLOR_255_0_0_0.5" gives 255, 0, 0, 127: an alpha from 0 to 1 is a fraction of 255.
QStringList CKWPaletteLoad::colorLiteralParts(const QString& value) {
  // A value without "COLOR_" gives no parts, so the callers see fewer than three and fall back.
  // Every "COLOR_" is removed, so "COLOR_10_20_30" splits into 10, 20, 30.
  if (!value.contains("COLOR_")) return {};
  QString rest = value;
  rest.remove("COLOR_");
  QStringList parts = rest.split('_', Qt::SkipEmptyParts);
  if (parts.size() == 4) {
    bool isNumber = false;
    const double alpha = parts[3].toDouble(&isNumber);
    // 0.5 becomes 127 because 127.5 is truncated. An alpha of exactly 1 also counts as a fraction
    // and gives 255, not 1. A fourth part above 1, such as 200, stays as written and is read later
    // as 0..255.
    if (isNumber && alpha >= 0 && alpha <= 1) parts[3] = QString::number(static_cast<int>(alpha * 255));
  }
  return parts;
}

// The key leads through m_colorKeys to a value, which is either a palette colour name or a
// literal. A literal's colour is built once and cached under the literal text in m_colors, so a
// skin switch moves it to the previous-skin table like a palette colour.
QColor* CKWPaletteLoad::getCustomColor(const QString& key) {
  if (key.isEmpty()) return nullptr;
  const QString value = m_colorKeys.value(key);
  if (value.isEmpty()) return fallbackColor();
  if (QColor* known = m_colors.value(value)) return known;
  const QStringList parts = colorLiteralParts(value);
  // Fewer than three parts means the value is a palette name this skin lacks, or a malformed
  // literal. Parts that are not numbers read as 0.
  if (parts.size() < 3) return fallbackColor();
  const int r = parts[0].toInt(), g = parts[1].toInt(), b = parts[2].toInt(), a = literalAlpha(parts);
  QColor* color = new QColor(r, g, b, a);
  m_colors.insert(value, color);
  m_colorStrings.insert(value, rgbaText(r, g, b, a));
  return color;
}

// m_colorStrings holds both the palette colours' texts and the literal texts cached by either
// lookup.
QString CKWPaletteLoad::getCustomColorString(const QString& key) {
  if (key.isEmpty() || !m_colorKeys.contains(key)) return QString();
  const QString value = m_colorKeys.value(key);
  const QString known = m_colorStrings.value(value);
  if (!known.isEmpty()) return known;
  const QStringList parts = colorLiteralParts(value);
  if (parts.size() < 3) return QString();
  const QString text = rgbaText(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), literalAlpha(parts));
  m_colorStrings.insert(value, text);
  return text;
}

QFont* CKWPaletteLoad::getCustomFont(const QString& key) {
  const QString name = key.isEmpty() ? QString() : m_fontKeys.value(key);
  if (name.isEmpty()) return fallbackFont();
  // Cached by key, not by font name: two keys naming one font definition get separate objects.
  if (QFont* known = m_fonts.value(key)) return known;
  const auto spec = m_fontSpecs.constFind(name);
  if (spec == m_fontSpecs.constEnd() || spec->family.isEmpty()) return fallbackFont();

  const bool bold = spec->weight == "bold";
  // "bold" is set below as QFont::Bold. An empty weight passes -1, leaving the weight to QFont.
  // Any other text is read as a number, and a non-number gives 0.
  const int weight = (spec->weight.isEmpty() || bold) ? -1 : spec->weight.toInt();
  QFont* font = new QFont(spec->family, spec->size, weight, spec->italic);
  if (bold) font->setWeight(QFont::Bold);
  // The point size given to the constructor is replaced here by the pixel size for "px" fonts.
  if (spec->pixelSize) font->setPixelSize(spec->size);
  else font->setPointSizeF(spec->size);
  font->setUnderline(spec->underline);
  if (QBaseFunc::isSetFontPerferHinting()) font->setHintingPreference(QFont::PreferFullHinting);
  m_fonts.insert(key, font);
  return font;
}

// "bold 12pt <family>": weight, "italic", size with its unit, family; an underlined font adds
// its own declaration after the font's.
QString CKWPaletteLoad::getCustomFontString(const QString& key) {
  const QString name = key.isEmpty() ? QString() : m_fontKeys.value(key);
  if (name.isEmpty()) return QString();
  const auto known = m_fontStrings.constFind(key);
  if (known != m_fontStrings.constEnd()) return *known;
  const auto spec = m_fontSpecs.constFind(name);
  if (spec == m_fontSpecs.constEnd() || spec->family.isEmpty()) return QString();

  QString text;
  if (!spec->weight.isEmpty()) text += spec->weight + " ";
  if (spec->italic) text += "italic ";
  text += QString::number(spec->size) + (spec->pixelSize ? "px" : "pt") + " " + spec->family;
  // Size 12 in pt, weight "bold" and family Arial give "bold 12pt Arial". The underline text
  // relies on the stylesheet's own ';' after the placeholder to close the added declaration.
  if (spec->underline) text += ";\n text-decoration: underline";
  m_fontStrings.insert(key, text);
  return text;
}

QImage* CKWPaletteLoad::getCustomImage(const QString& name) {
  const QString path = name.isEmpty() ? QString() : m_imagePaths.value(name);
  if (path.isEmpty()) return fallbackImage();
  // The cache key joins a text made from the path with the name. If a new skin maps the name to
  // another path, the key differs and the old image is not reused.
  const QString cacheKey = QString("%1_%2").arg(QBaseFunc::md5(path), name);
  if (QImage* known = m_images.value(cacheKey)) return known;

  // Same name and path as in the previous skin: the image read then is still good.
  if (m_preImages.contains(cacheKey)) {
    // The image taken from the previous-skin table now belongs to the current table, so it is no
    // longer deleted with the previous generation. A null image, such as the fallback, is read
    // again instead.
    QImage* previous = m_preImages.take(cacheKey);
    if (previous && !previous->isNull()) {
      m_images.insert(cacheKey, previous);
      return previous;
    }
    if (previous != fallbackImage()) delete previous;
  }

  QImage* image = new QImage(path);
  if (image->isNull()) {
    qWarning("cannot read the image %s of %s", qUtf8Printable(path), qUtf8Printable(name));
    delete image;
    // The fallback is cached under the key, so within one skin an unreadable file is warned about
    // and tried only once.
    image = fallbackImage();
  }
  m_images.insert(cacheKey, image);
  return image;
}

QString CKWPaletteLoad::getCustomImagePath(const QString& name) {
  const QString path = name.isEmpty() ? QString() : m_imagePaths.value(name);
  return path.isEmpty() ? QString() : QString("url(%1)").arg(path);
}

// Only a colour lookup with an empty key fails, since fonts and images fall back. Any other kind
// counts as found with its value left untouched.
bool CKWPaletteLoad::getKV(KWPALETTE_KV& kv) {
  void* value = nullptr;
  switch (kv.kind) {
    case KWPALETTE_KV::NONE: return false;
    case KWPALETTE_KV::COLOR: value = getCustomColor(kv.key); break;
    case KWPALETTE_KV::FONT: value = getCustomFont(kv.key); break;
    case KWPALETTE_KV::IMAGE: value = getCustomImage(kv.key); break;
    default: kv.found = true; return true;
  }
  if (!value) return false;
  kv.value = value;
  kv.found = true;
  return true;
}
