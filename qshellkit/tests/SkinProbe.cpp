// skin-probe: runs the Qt layer's path, last-user, palette and stylesheet calls from a script
// and prints one result line per call. Its folder is the installation (APP is the running
// program's folder), so a test copies it into a temporary installation with fixture files and
// runs it there; every run starts with fresh process-wide state (qrc cache, palette instances).
//
//   skin-probe <script>
//
// Each script line is an operation and its arguments separated by tabs; "\n", "\t" and "\\"
// in a field stand for a line break, a tab and a backslash. Result lines use the same escapes.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <map>

#include "qshellkit/AppPaths.h"
#include "qshellkit/CKWPaletteLoad.h"
#include "qshellkit/QBaseFunc.h"

namespace {

// Reverses escape: a backslash followed by n or t becomes a line break or a tab, and a backslash
// followed by any other character yields that character. So "\\" gives one backslash and "\x"
// gives "x". A backslash at the very end of the field is kept as it is.
QString unescape(const QString& field) {
  QString out;
  for (int i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      const QChar next = field[++i];
      out += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The backslashes are doubled first, so the backslashes that the later replacements add are not
// doubled again. With this order a result holding a line break and a backslash comes out as "\n"
// and "\\", which unescape turns back into the same text.
QString escape(const QString& text) {
  QString out = text;
  return out.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t");
}

QString flag(bool value) { return value ? "1" : "0"; }

// Decimal red, green, blue and alpha separated by commas, such as "255,0,0,255" for opaque red. A
// null pointer prints "null".
QString describe(const QColor* color) {
  if (!color) return "null";
  return QString("%1,%2,%3,%4").arg(color->red()).arg(color->green()).arg(color->blue()).arg(color->alpha());
}

// Size plus the top-left and bottom-right pixels as 8 hex digits of ARGB each, for example "3x2
// #ff112233 #ff445566". A null pointer or an empty image prints "null".
QString describe(const QImage* image) {
  if (!image || image->isNull()) return "null";
  return QString("%1x%2 #%3 #%4")
      .arg(image->width())
      .arg(image->height())
      .arg(image->pixel(0, 0), 8, 16, QChar('0'))
      .arg(image->pixel(image->width() - 1, image->height() - 1), 8, 16, QChar('0'));
}

// Maps operation names to handlers and keeps state for the length of one script: the palette
// instances watched for skin changes, their change counts, and pointers kept under labels.
class Probe {
 public:
  // Padding to six fields lets every handler read f[1] to f[5] without checking the count. An
  // unknown operation becomes the result line itself, so the script goes on and the line count
  // still matches.
  QString run(QStringList f) {
    while (f.size() < 6) f.append(QString());  // absent arguments are empty
    const auto handler = m_ops.find(f[0]);
    if (handler == m_ops.end()) return "unknown operation " + f[0];
    return handler->second(f);
  }

 private:
  // A field that is not a number gives kind 0.
  static KW_APP_FOLDER_PATH_TYPE kind(const QString& text) { return KW_APP_FOLDER_PATH_TYPE(text.toInt()); }

  // Connects appSkinDidChanged only once per instance pointer, so that repeated lookups do not
  // count each change more than once. The count is kept under the palette index given in the
  // script.
  QSharedPointer<CKWPaletteLoad> palette(const QString& index) {
    QSharedPointer<CKWPaletteLoad> instance = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE(index.toInt()));
    if (instance && !m_watched.contains(instance.data())) {
      m_watched.append(instance.data());
      const int slot = index.toInt();
      QObject::connect(instance.data(), &CKWPaletteLoad::appSkinDidChanged, [this, slot] { ++m_skinChanges[slot]; });
    }
    return instance;
  }

  QString describeFont(CKWPaletteLoad& p, const QString& key) {
    const QFont* font = p.getCustomFont(key);
    // A key counts as "fallback" when its lookup returns the very same font object as the lookup
    // with an empty key.
    if (font == p.getCustomFont(QString())) return "fallback";
    // A pixel size, when one is set, wins over the point size, so "12px" means the font was sized
    // in pixels.
    const QString size =
        font->pixelSize() > 0 ? QString("%1px").arg(font->pixelSize()) : QString("%1pt").arg(font->pointSizeF());
    // The result looks like "family|12px|weight=…|italic=0|underline=0|hinting=0". hinting is 1
    // only for PreferFullHinting.
    return QString("%1|%2|weight=%3|italic=%4|underline=%5|hinting=%6")
        .arg(font->family(), size)
        .arg(font->weight())
        .arg(flag(font->italic()), flag(font->underline()),
             flag(font->hintingPreference() == QFont::PreferFullHinting));
  }

  // A small window styled by a stylesheet of the palette, grabbed into a PNG; the result is
  // the pixel at (2, 2), which only the root's background covers.
  QString grab(CKWPaletteLoad& p, const QString& qss, const QString& objectName, const QString& png) {
    QWidget root;
    root.setObjectName(objectName);
    // Without this attribute a plain QWidget does not paint a stylesheet background, and the pixel
    // would not show the palette's background color.
    root.setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(&root);
    // The 10-pixel margins keep every child away from the point (2, 2).
    layout->setContentsMargins(10, 10, 10, 10);
    auto* title = new QLabel("行情 Quotes", &root);
    title->setProperty("type", "title");
    auto* secondary = new QLabel("次要文字 secondary", &root);
    secondary->setProperty("type", "secondary");
    auto* button = new QPushButton("确定 OK", &root);
    auto* check = new QCheckBox("记住 Remember", &root);
    check->setChecked(true);
    auto* close = new QPushButton(&root);
    close->setObjectName("btnClose");
    close->setFixedSize(14, 14);
    for (QWidget* child : std::initializer_list<QWidget*>{title, secondary, button, check, close})
      layout->addWidget(child);
    // The stylesheet is set after the children exist and before the grab, so every child is styled
    // when the widget is rendered.
    root.setStyleSheet(p.getStyleSheet(qss));
    root.resize(240, 170);
    // grab renders the widget without showing it, and the children, parented to root, are freed
    // with it on return.
    const QImage shot = root.grab().toImage();
    // An empty PNG path skips saving; a save that fails becomes the result line.
    if (!png.isEmpty() && !shot.save(png)) return "cannot save " + png;
    return QString("#%1").arg(shot.pixel(2, 2), 8, 16, QChar('0'));
  }

  QList<CKWPaletteLoad*> m_watched;
  // Keyed by palette index. Reading it through operator[] in "changes" answers 0 for an index that
  // was never watched.
  std::map<int, int> m_skinChanges;
  // Keyed by a label of the script's choosing. An unknown label reads as a null pointer and prints
  // "null".
  std::map<QString, const QColor*> m_keptColors;
  std::map<QString, const QImage*> m_keptImages;

  using Op = std::function<QString(const QStringList&)>;
  // A const map of lambdas. The handlers that capture this reach the state members and helpers
  // above, and each one answers one result line.
  const std::map<QString, Op> m_ops = {
      // Paths and last-user settings.
      {"appType",
       [](const QStringList& f) {
         setAppType(eAppConfigDefine(f[1].toInt()));
         return QString("ok");
       }},
      {"setAppDir",
       [](const QStringList& f) {
         setApplicationDirPath(f[1]);
         return QString("ok");
       }},
      {"appDir", [](const QStringList&) { return getApplicationDirPath(); }},
      {"defaultFolder", [](const QStringList& f) { return getDefaultFolderPath(kind(f[1])); }},
      {"storage", [](const QStringList& f) { return getStorageFilePath(kind(f[1]), f[2], f[3], f[4] == "1"); }},
      {"baseConfig", [](const QStringList& f) { return getBaseConfigFilePath(f[1], f[2]); }},
      {"configPath", [](const QStringList&) { return getConfigPath(); }},
      {"dataPath", [](const QStringList&) { return getDataPath(); }},
      {"logsPath", [](const QStringList&) { return getLogsPath(); }},
      {"crashPath", [](const QStringList&) { return getCrashPath(); }},
      {"libsPath", [](const QStringList&) { return getLibsPath(); }},
      {"resource", [](const QStringList& f) { return getResourcePath(f[1], f[2]); }},
      {"resourceRoot", [](const QStringList&) { return getResourcePath(); }},
      {"qrc", [](const QStringList&) { return flag(isQrcMode()); }},
      {"userName", [](const QStringList&) { return getLastSaveUserName(); }},
      {"setUserName",
       [](const QStringList& f) {
         resetLastUsername(f[1]);
         return QString("ok");
       }},
      {"roleRight", [](const QStringList&) { return QString::number(getLastRoleRight()); }},
      {"setRoleRight",
       [](const QStringList& f) {
         setLastRoleRight(f[1].toInt());
         return QString("ok");
       }},
      {"userRight", [](const QStringList&) { return QString::number(getLastUserRight()); }},
      {"setUserRight",
       [](const QStringList& f) {
         // The value is cast to short, so numbers outside its range wrap around.
         setLastUserRight(short(f[1].toInt()));
         return QString("ok");
       }},
      {"userRightPath", [](const QStringList&) { return QString::number(getLastUserRightPath()); }},
      {"userFile", [](const QStringList& f) { return getLastUserFilePath(f[1]); }},
      // Palette statics.
      {"style",
       [](const QStringList& f) {
         CKWPaletteLoad::setPaletteStyle(f[1] == "1", CLIENT_SKIN_COLOR(f[2].toInt()));
         return QString("ok");
       }},
      {"fontType",
       [](const QStringList& f) {
         CKWPaletteLoad::setAppFontType(KW_APP_FONT_TYPE(f[1].toInt()));
         return QString("ok");
       }},
      {"exists",
       [](const QStringList& f) { return flag(CKWPaletteLoad::instanceExists(KWAPP_PALETTE(f[1].toInt()))); }},
      {"instance", [this](const QStringList& f) { return QString(palette(f[1]) ? "ok" : "null"); }},
      {"destroy",
       [](const QStringList& f) {
         CKWPaletteLoad::destroyInstance(KWAPP_PALETTE(f[1].toInt()));
         return QString("ok");
       }},
      // Lookups of an instance.
      {"color", [this](const QStringList& f) { return describe(palette(f[1])->getCustomColor(f[2])); }},
      {"colorText", [this](const QStringList& f) { return palette(f[1])->getCustomColorString(f[2]); }},
      {"font", [this](const QStringList& f) { return describeFont(*palette(f[1]), f[2]); }},
      {"fontText", [this](const QStringList& f) { return palette(f[1])->getCustomFontString(f[2]); }},
      {"image", [this](const QStringList& f) { return describe(palette(f[1])->getCustomImage(f[2])); }},
      {"imagePath", [this](const QStringList& f) { return palette(f[1])->getCustomImagePath(f[2]); }},
      {"kv",
       [this](const QStringList& f) {
         KWPALETTE_KV kv;
         kv.kind = f[2].toInt();
         kv.key = f[3];
         const bool result = palette(f[1])->getKV(kv);
         // Reports the call's return value, the found flag, and only whether a value pointer was
         // set, not what it points to.
         return QString("%1 found=%2 value=%3").arg(flag(result), flag(kv.found), flag(kv.value != nullptr));
       }},
      {"current", [this](const QStringList& f) { return QString::number(palette(f[1])->getCurrentStyle()); }},
      {"reload",
       [this](const QStringList& f) {
         palette(f[1])->reloadPalette(CLIENT_SKIN_COLOR(f[2].toInt()));
         return QString("ok");
       }},
      {"load",
       [this](const QStringList& f) {
         return flag(palette(f[1])->loadConfigWithStyle(CLIENT_SKIN_COLOR(f[2].toInt())));
       }},
      {"changes", [this](const QStringList& f) { return QString::number(m_skinChanges[f[1].toInt()]); }},
      {"clearPre",
       [this](const QStringList& f) {
         // The emit is a plain call of the signal on the instance, so slots connected directly run
         // before "ok" is returned.
         emit palette(f[1])->clearPreSkinRes();
         return QString("ok");
       }},
      // Pointers kept across switches: "kept" reads one again (a freed one trips AddressSanitizer),
      // "same" tells whether a lookup answers the kept object.
      {"keepColor",
       [this](const QStringList& f) {
         // Stores the pointer itself, not a copy of the color, so keptColor later reads whatever
         // that object holds by then.
         m_keptColors[f[3]] = palette(f[1])->getCustomColor(f[2]);
         return describe(m_keptColors[f[3]]);
       }},
      {"keptColor", [this](const QStringList& f) { return describe(m_keptColors[f[1]]); }},
      {"sameColor",
       [this](const QStringList& f) {
         // Compares addresses: "same" means the lookup returned the kept object, even if another
         // object with equal values exists.
         return QString(palette(f[1])->getCustomColor(f[2]) == m_keptColors[f[3]] ? "same" : "other");
       }},
      {"keepImage",
       [this](const QStringList& f) {
         m_keptImages[f[3]] = palette(f[1])->getCustomImage(f[2]);
         return describe(m_keptImages[f[3]]);
       }},
      {"keptImage", [this](const QStringList& f) { return describe(m_keptImages[f[1]]); }},
      {"sameImage",
       [this](const QStringList& f) {
         return QString(palette(f[1])->getCustomImage(f[2]) == m_keptImages[f[3]] ? "same" : "other");
       }},
      // Stylesheets.
      {"qss", [this](const QStringList& f) { return palette(f[1])->getStyleSheet(f[2]); }},
      {"trade", [this](const QStringList& f) { return palette(f[1])->getTradeCommonStyleSheet(); }},
      {"convert", [this](const QStringList& f) { return palette(f[1])->converStyleSheetFromPalette(f[2]); }},
      {"grab", [this](const QStringList& f) { return grab(*palette(f[1]), f[2], f[3], f[4]); }},
      // Helpers.
      {"write",
       [](const QStringList& f) {
         // The path is relative to the probe's own folder, which is the installation, and mkpath
         // makes any parent folders.
         const QString path = QCoreApplication::applicationDirPath() + "/" + f[1];
         QDir().mkpath(QFileInfo(path).path());
         QFile file(path);
         // Empty content still answers ok, because write returns 0, which passes the ">= 0" test.
         return QString(file.open(QIODevice::WriteOnly) && file.write(f[2].toUtf8()) >= 0 ? "ok" : "failed");
       }},
      {"loadImage",
       [](const QStringList& f) {
         // The path may be a ":/" resource path, which only resolves once a bundle is registered.
         const QImage image(f[1]);
         return describe(&image);
       }},
      {"hinting", [](const QStringList&) { return flag(QBaseFunc::isSetFontPerferHinting()); }},
      {"md5", [](const QStringList& f) { return QBaseFunc::md5(f[1]); }},
  };
};

}  // namespace

int main(int argc, char** argv) {
  // The application object has to exist before the widgets and fonts used by grab and font.
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin-probe <script>\n");
    return 2;
  }
  QFile script(QString::fromLocal8Bit(argv[1]));
  if (!script.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  Probe probe;
  // Blank lines are skipped, so they produce no result line and the results stay aligned with the
  // script's non-empty lines.
  for (const QString& line : QString::fromUtf8(script.readAll()).split('\n', Qt::SkipEmptyParts)) {
    QStringList fields;
    // The line is split on real tabs before the fields are unescaped, so an escaped "\t" stays
    // inside its field.
    for (const QString& field : line.split('\t')) fields.append(unescape(field));
    // Escaping keeps a multi-line result, such as a stylesheet, on one output line, one per
    // operation.
    const QString result = escape(probe.run(fields));
    std::printf("%s\n", result.toUtf8().constData());
    // The output is flushed after every line, so the results printed so far are already out if a
    // later operation crashes.
    std::fflush(stdout);
  }
  return 0;
}
