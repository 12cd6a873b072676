// The skin palette of every Qt window: colours, images and colour keys of the current skin from
// a palette file (palette.xml, palette_white.xml, palette_gray.xml), fonts from a font file
// (palette_font.xml or palette_font_st.xml), all in the configuration folder, answered by key
// as QColor, QFont and QImage objects and as the texts stylesheets need; and the stylesheet
// preprocessor that turns a Qss file with includes and placeholders into a plain stylesheet.
//
// Two shared instances (KWAPP_PALETTE 0 and 1) live until the process ends, each with its own
// skin. The palette owns every object it hands out. A colour or image pointer stays valid
// across one skin switch (it moves to the previous-skin tables) and is deleted at the second,
// at clearPreSkinRes or at destruction; fonts live as long as the instance. The three
// fallbacks (cyan, the default font, the null image) belong to no table and are never deleted.
//
// A skin switch loads the new file into new tables and takes them only when the load
// succeeded: a missing or broken file leaves the old skin in place.
//
// Used on the Qt (UI) thread only; only the instance table is locked.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRegExp>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "qshellkit/KWPaletteTypes.h"
#include "qshellkit/QShellKitGlobal.h"

class QDomDocument;

class QSHELLKIT_EXPORT CKWPaletteLoad : public QObject {
  Q_OBJECT

 public:
  ~CKWPaletteLoad() override;

  // The instance of an index, made at the first request with the skin recorded for it and the
  // current font file; null for an index other than 0 and 1.
  static QSharedPointer<CKWPaletteLoad> getSharedInstance(KWAPP_PALETTE index);
  static bool instanceExists(KWAPP_PALETTE index);
  // Records the skin of instance 0 or 1 and switches the instance when it exists.
  static void setPaletteStyle(bool index, CLIENT_SKIN_COLOR style);
  // The font file of instances created from now on.
  static void setAppFontType(KW_APP_FONT_TYPE type);
  static void setAllTradeOnly(bool tradeOnly);
  // Registers APP/res/kwapp.rcc once, in qrc mode.
  static void registerQrcResource();
  // Releases nothing: pointers handed out by the instance must stay valid.
  static void destroyInstance(KWAPP_PALETTE index);

  // Null for an empty key; the fallback colour when the key leads to no colour.
  QColor* getCustomColor(const QString& key);
  // "rgba(r,g,b,a)" of the key, or an empty string.
  QString getCustomColorString(const QString& key);
  // The fallback font when the key leads to no font definition.
  QFont* getCustomFont(const QString& key);
  // The stylesheet font text of the key ("bold 12pt <family>"), or an empty string.
  QString getCustomFontString(const QString& key);
  // By image NAME; the fallback null image when it is not defined or cannot be read.
  QImage* getCustomImage(const QString& name);
  // "url(<path>)" of the image NAME, or an empty string.
  QString getCustomImagePath(const QString& name);
  bool getKV(KWPALETTE_KV& kv);

  CLIENT_SKIN_COLOR getCurrentStyle() const { return m_currentStyle; }
  // Switches this instance to the skin (unless it is the current one).
  void reloadPalette(CLIENT_SKIN_COLOR style);
  // Loads the skin's palette file; on success its colours, images and colour keys replace the
  // current ones (which become the previous generation). False leaves everything as it was.
  bool loadConfigWithStyle(CLIENT_SKIN_COLOR style);
  void setTradeOnly(bool tradeOnly) { m_tradeOnly = tradeOnly; }

  // Stylesheets (CKWPaletteStyleSheet.cpp): the file APP/Qss/<fileName> with its includes
  // expanded and its placeholders replaced; empty for an empty name or a missing/empty file.
  QString getStyleSheet(const QString& fileName);
  // CFG/CommonControlTrade.qss with its placeholders replaced (no includes, no cache).
  QString getTradeCommonStyleSheet();
  // Replaces "$color(key)$", "$font(key)$" and "$image(name)$" with this skin's values; a
  // placeholder that leads to nothing is removed. The flag changes nothing.
  QString converStyleSheetFromPalette(const QString& text, bool unused = false);

 signals:
  void appSkinDidChanged();
  // Emitted by embedding code once no widget holds pointers of the previous skin.
  void clearPreSkinRes();

 private slots:
  void slot_clearPreRes();

 private:
  // The parts of a palette file that a skin switch replaces, loaded before they are taken.
  struct SkinTables {
    QHash<QString, QColor*> colors;
    QHash<QString, QString> colorStrings;
    QHash<QString, QString> imagePaths;
    QHash<QString, QString> colorKeys;
  };

  explicit CKWPaletteLoad(CLIENT_SKIN_COLOR style);

  static QSharedPointer<CKWPaletteLoad> existingInstance(int index);
  static QColor* fallbackColor();
  static QFont* fallbackFont();
  static QImage* fallbackImage();
  // "COLOR_r_g_b[_a]" as its parts (an alpha from 0 to 1 as 0..255); no parts without "COLOR_".
  static QStringList colorLiteralParts(const QString& value);

  // Palette and font files (CKWPaletteFiles.cpp).
  static bool readPaletteDocument(const QString& fileName, QDomDocument& document);
  static bool readSkinTables(CLIENT_SKIN_COLOR style, SkinTables& tables);
  void loadFonts();
  void takeSkinTables(SkinTables& tables);
  // Moves colours and images to the previous-skin tables, deleting the generation before.
  void copyToPreRes();
  static void deleteColors(QHash<QString, QColor*>& colors);
  static void deleteImages(QHash<QString, QImage*>& images);

  // Stylesheets (CKWPaletteStyleSheet.cpp).
  QString replaceKeyStyleSheetWithKey(const QString& text, const QString& kind);
  QString getReplaceStr(const QString& key, const QString& kind);

  static CLIENT_SKIN_COLOR s_paletteStyles[2];
  static KW_APP_FONT_TYPE s_appFontType;
  static QSharedPointer<CKWPaletteLoad> s_instances[2];
  static QMutex s_mutex;
  static QRegExp m_sRegex;

  QHash<QString, QColor*> m_colors;
  QHash<QString, QImage*> m_images;
  QHash<QString, QColor*> m_preColors;
  QHash<QString, QImage*> m_preImages;
  QHash<QString, QFont*> m_fonts;
  QHash<QString, FontSpec> m_fontSpecs;
  QHash<QString, QString> m_colorStrings;
  QHash<QString, QString> m_fontStrings;
  QHash<QString, QString> m_imagePaths;
  QHash<QString, QString> m_colorKeys;
  QHash<QString, QString> m_fontKeys;
  QHash<QString, QString> m_styleSheets;
  CLIENT_SKIN_COLOR m_currentStyle;
  bool m_tradeOnly = false;
};
