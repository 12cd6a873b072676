// The shared instances, their creation, skin switches and the lifetime of the objects handed out.
#include "qshellkit/CKWPaletteLoad.h"

#include <QFile>
#include <QMutexLocker>
#include <QResource>

#include "qshellkit/AppPaths.h"
#include "qshellkit/AppPathsInternal.h"

CLIENT_SKIN_COLOR CKWPaletteLoad::s_paletteStyles[2] = {CLIENT_SKIN_DEFAULT, CLIENT_SKIN_WHITE};
KW_APP_FONT_TYPE CKWPaletteLoad::s_appFontType = KW_APP_FONT_DEFAULT;
QSharedPointer<CKWPaletteLoad> CKWPaletteLoad::s_instances[2];
QMutex CKWPaletteLoad::s_mutex;
QRegExp CKWPaletteLoad::m_sRegex("#include\\s*\"(\\S+\\.qss)\"");

CKWPaletteLoad::CKWPaletteLoad(CLIENT_SKIN_COLOR style) : QObject(nullptr), m_currentStyle(style) {
  registerQrcResource();
  loadConfigWithStyle(style);  // a failed load leaves the tables empty: every lookup falls back
  loadFonts();
  m_sRegex.setMinimal(true);
  connect(this, &CKWPaletteLoad::clearPreSkinRes, this, &CKWPaletteLoad::slot_clearPreRes);
}

CKWPaletteLoad::~CKWPaletteLoad() {
  qDeleteAll(m_fonts);
  m_fonts.clear();
  m_fontSpecs.clear();
  m_fontStrings.clear();
  m_fontKeys.clear();
  copyToPreRes();
  deleteColors(m_preColors);
  deleteImages(m_preImages);
}

QSharedPointer<CKWPaletteLoad> CKWPaletteLoad::existingInstance(int index) {
  if (index != KWAPP_PALETTE_FIRST && index != KWAPP_PALETTE_SECOND) return {};
  QMutexLocker lock(&s_mutex);
  return s_instances[index];
}

QSharedPointer<CKWPaletteLoad> CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE index) {
  if (index != KWAPP_PALETTE_FIRST && index != KWAPP_PALETTE_SECOND) return {};
  if (QSharedPointer<CKWPaletteLoad> existing = existingInstance(index)) return existing;
  // Loading reads files, so it runs outside the lock. Should another thread have stored an
  // instance meanwhile, that one stays: pointers it handed out must keep their owner.
  QSharedPointer<CKWPaletteLoad> made(new CKWPaletteLoad(s_paletteStyles[index]));
  QMutexLocker lock(&s_mutex);
  if (!s_instances[index]) s_instances[index] = made;
  return s_instances[index];
}

bool CKWPaletteLoad::instanceExists(KWAPP_PALETTE index) { return !existingInstance(index).isNull(); }

void CKWPaletteLoad::setPaletteStyle(bool index, CLIENT_SKIN_COLOR style) {
  const int slot = index ? KWAPP_PALETTE_SECOND : KWAPP_PALETTE_FIRST;
  s_paletteStyles[slot] = style;
  if (QSharedPointer<CKWPaletteLoad> instance = existingInstance(slot)) instance->reloadPalette(style);
}

void CKWPaletteLoad::setAppFontType(KW_APP_FONT_TYPE type) { s_appFontType = type; }

void CKWPaletteLoad::setAllTradeOnly(bool tradeOnly) {
  for (int index : {KWAPP_PALETTE_FIRST, KWAPP_PALETTE_SECOND})
    if (QSharedPointer<CKWPaletteLoad> instance = existingInstance(index)) instance->setTradeOnly(tradeOnly);
}

void CKWPaletteLoad::registerQrcResource() {
  static bool s_registered = false;
  if (s_registered || !isQrcMode()) return;
  const QString bundle = withExistingCase(getDefaultFolderPath(KW_FOLDER_RESOURCE) + "/kwapp.rcc");
  if (!QFile::exists(bundle)) return;
  s_registered = true;
  if (!QResource::registerResource(bundle)) qWarning("cannot register the resource bundle %s", qUtf8Printable(bundle));
}

void CKWPaletteLoad::destroyInstance(KWAPP_PALETTE index) {
  QSharedPointer<CKWPaletteLoad> held = existingInstance(index);
  Q_UNUSED(held);
}

void CKWPaletteLoad::reloadPalette(CLIENT_SKIN_COLOR style) {
  if (style == m_currentStyle) return;
  if (!loadConfigWithStyle(style)) return;
  m_currentStyle = style;
  emit appSkinDidChanged();
}

bool CKWPaletteLoad::loadConfigWithStyle(CLIENT_SKIN_COLOR style) {
  SkinTables tables;
  if (!readSkinTables(style, tables)) return false;
  takeSkinTables(tables);
  return true;
}

void CKWPaletteLoad::takeSkinTables(SkinTables& tables) {
  copyToPreRes();
  m_colors.swap(tables.colors);
  m_colorStrings.swap(tables.colorStrings);
  m_imagePaths.swap(tables.imagePaths);
  m_colorKeys.swap(tables.colorKeys);
}

void CKWPaletteLoad::copyToPreRes() {
  deleteColors(m_preColors);
  m_preColors.swap(m_colors);
  deleteImages(m_preImages);
  m_preImages.swap(m_images);
  m_colorKeys.clear();
  m_colorStrings.clear();
  m_imagePaths.clear();
}

void CKWPaletteLoad::slot_clearPreRes() {
  deleteColors(m_preColors);
  deleteImages(m_preImages);
}

void CKWPaletteLoad::deleteColors(QHash<QString, QColor*>& colors) {
  for (QColor* color : qAsConst(colors))
    if (color != fallbackColor()) delete color;
  colors.clear();
}

// The fallback image is stored under every image that could not be read, and belongs to no table.
void CKWPaletteLoad::deleteImages(QHash<QString, QImage*>& images) {
  for (QImage* image : qAsConst(images))
    if (image != fallbackImage()) delete image;
  images.clear();
}

// The fallbacks live until the process ends; they are never destroyed, so no lookup answered
// during static destruction can dangle.
QColor* CKWPaletteLoad::fallbackColor() {
  static QColor* const s_color = new QColor(0, 255, 255, 255);
  return s_color;
}

QFont* CKWPaletteLoad::fallbackFont() {
  static QFont* const s_font = new QFont;
  return s_font;
}

QImage* CKWPaletteLoad::fallbackImage() {
  static QImage* const s_image = new QImage;
  return s_image;
}
