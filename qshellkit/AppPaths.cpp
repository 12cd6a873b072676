/*
 * Builds installation paths from the running program's folder in two ways. Plain lookups only form
 * a path. Creating lookups, folderPathByType and those built on it, also make the folder and give
 * an empty string when that fails. Every path goes through withExistingCase, so an existing entry
 * that differs only in case is reused. The configuration folder's name follows the kind set by
 * setAppType. Qrc mode is decided at the first isQrcMode call and cached.
 */
#include "qshellkit/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/win32/paths.h"
#include "qshellkit/AppPathsInternal.h"

namespace {

// Until setAppType is called, the quotes client's "config" folder is used.
eAppConfigDefine s_appConfigType = APP_CONFIG_QUOTE;
QString s_applicationDirPath;
bool s_qrcLookedUp = false;
bool s_qrcMode = false;

// APP: empty before a Qt application exists.
QString appDir() { return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(); }

// The folders that both lookups know; kinds 9 and 10 are made only by folderPathByType.
QString plainFolderPath(const QString& app, KW_APP_FOLDER_PATH_TYPE type) {
  // CFG is read on every call, so a later setAppType changes every path formed after it.
  const QString cfg = configFolderName();
  switch (type) {
    case KW_FOLDER_CONFIG: return QString("%1/%2").arg(app, cfg);
    case KW_FOLDER_TEMPLATE_FREE: return QString("%1/%2/%3/%4").arg(app, cfg, "Template", "free");
    case KW_FOLDER_TEMPLATE_LEVEL2: return QString("%1/%2/%3/%4").arg(app, cfg, "Template", "level2");
    case KW_FOLDER_TRADE: return QString("%1/%2/%3").arg(app, cfg, "trade");
    case KW_FOLDER_DATA: return QString("%1/%2").arg(app, "data");
    case KW_FOLDER_RESOURCE: return QString("%1/%2").arg(app, "res");
    case KW_FOLDER_LOGS: return QString("%1/%2").arg(app, "logs");
    default: return QString();
  }
}

bool fileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

}  // namespace

QString configFolderName() { return s_appConfigType == APP_CONFIG_QUOTE ? "config" : "tradeConfig"; }

QString withExistingCase(const QString& path) {
  if (path.isEmpty()) return path;
  // The path goes to the native helper as a UTF-8 std::string and comes back the same way.
  return QString::fromStdString(win32::ToNativePath(path.toStdString()));
}

bool ensureFolderExists(const QString& path) {
  if (path.isEmpty()) return false;
  if (QFileInfo::exists(path)) return true;
  // mkpath makes every missing parent too, so "APP/config/Template/free" can be made from APP
  // alone.
  return QDir().mkpath(path);
}

QString joinStoragePath(const QString& folder, const QString& subFolder, const QString& fileName) {
  if (folder.isEmpty()) return QString();
  QString path = folder;
  // An empty sub folder is left out, not doubled: folder "A/data", no sub folder and "x.ini" give
  // "A/data/x.ini".
  if (!subFolder.isEmpty()) path += "/" + subFolder;
  return path + "/" + fileName;
}

QString folderPathByType(KW_APP_FOLDER_PATH_TYPE type) {
  const QString app = appDir();
  if (app.isEmpty()) return QString();
  QString path;
  // The last user's folder sits under the configuration folder, which is made first through the
  // recursive call.
  if (type == KW_FOLDER_LAST_USER) {
    const QString cfg = folderPathByType(KW_FOLDER_CONFIG);
    if (cfg.isEmpty()) return QString();
    path = QString("%1/%2").arg(cfg, lastUserFolderName());
  } else if (type == KW_FOLDER_CRASH) {
    path = QString("%1/%2").arg(app, "crash");
  } else {
    path = plainFolderPath(app, type);
  }
  path = withExistingCase(path);
  return ensureFolderExists(path) ? path : QString();
}

void setAppType(eAppConfigDefine type) { s_appConfigType = type; }

void setApplicationDirPath(const QString& path) { s_applicationDirPath = path; }

QString getApplicationDirPath() { return s_applicationDirPath; }

QString getDefaultFolderPath(KW_APP_FOLDER_PATH_TYPE type) {
  const QString app = appDir();
  if (app.isEmpty()) return QString();
  return withExistingCase(plainFolderPath(app, type));
}

QString getStorageFilePath(KW_APP_FOLDER_PATH_TYPE type, const QString& subFolder, const QString& fileName,
                           bool directoryMode) {
  // Checked before folderPathByType, so an empty file name makes no folder.
  if (fileName.isEmpty()) return QString();
  const QString folder = folderPathByType(type);
  // An empty folder must stop here: "/" + sub folder would name a folder at the root.
  if (folder.isEmpty()) return QString();
  if (directoryMode) {
    // The sub folder is made before the file path is formed. With an empty sub folder this only
    // checks the type's folder again, as "folder/".
    if (!ensureFolderExists(withExistingCase(folder + "/" + subFolder))) return QString();
    return withExistingCase(joinStoragePath(folder, subFolder, fileName));
  }
  const QString path = withExistingCase(joinStoragePath(folder, subFolder, fileName));
  return fileExists(path) ? path : QString();
}

QString getBaseConfigFilePath(const QString& subFolder, const QString& fileName) {
  const QString folder = getDefaultFolderPath(KW_FOLDER_CONFIG);
  if (folder.isEmpty()) return QString();
  const QString path = joinStoragePath(folder, subFolder, fileName);
  // Two empty arguments give "APP/CFG/" with no check on disk.
  if (subFolder.isEmpty() && fileName.isEmpty()) return path;
  const QString found = withExistingCase(path);
  return fileExists(found) ? found : QString();
}

QString getConfigPath(bool) { return folderPathByType(KW_FOLDER_CONFIG); }

QString getDataPath() { return folderPathByType(KW_FOLDER_DATA); }

QString getLogsPath() { return folderPathByType(KW_FOLDER_LOGS); }

QString getCrashPath() { return folderPathByType(KW_FOLDER_CRASH); }

// The program's own folder, neither checked nor created.
QString getLibsPath() { return appDir(); }

QString getResourcePath(const QString& folder, const QString& file) {
  if (isQrcMode()) {
    // Folder "img" with file "a.png" gives ":/img/a.png". A folder ending in "/", or an empty one
    // (":/"), gets no second slash.
    QString path = ":/" + folder;
    if (!file.isEmpty()) {
      if (!path.endsWith("/")) path += "/";
      path += file;
    }
    return path;
  }
  const QString app = appDir();
  if (app.isEmpty()) return QString();
  QString path = app;
  // Empty parts are skipped: folder "" with file "a.png" gives "APP/a.png".
  if (!folder.isEmpty()) path += "/" + folder;
  if (!file.isEmpty()) path += "/" + file;
  return withExistingCase(path);
}

QString getResourcePath() { return isQrcMode() ? QString(":/") : getDefaultFolderPath(KW_FOLDER_RESOURCE); }

bool isQrcMode() {
  // When no Qt application exists yet at the first call, the resource folder is empty, so false is
  // cached for the life of the process. An rcc added or removed later is not noticed.
  if (!s_qrcLookedUp) {
    const QString res = getDefaultFolderPath(KW_FOLDER_RESOURCE);
    s_qrcMode = !res.isEmpty() && QFile::exists(withExistingCase(res + "/kwapp.rcc"));
    s_qrcLookedUp = true;
  }
  return s_qrcMode;
}
