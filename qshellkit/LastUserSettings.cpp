// lastuser.ini: the last log-on name and its rights, in section "config" of APP/CFG/lastuser.ini,
// and the last user's folder APP/CFG/<name>.
//
// The file is written as UTF-8 text (older files with escaped values still read). The name
// comes from the log-on and names a folder, so it is made into one plain folder name first:
// "a/b", "..\y" or ".." must not lead out of CFG.
#include <QFileInfo>
#include <QSettings>

#include "qshellkit/AppPaths.h"
#include "qshellkit/AppPathsInternal.h"

namespace {

const QString kGuest = "guest";

QString lastUserIniPath() { return getStorageFilePath(KW_FOLDER_CONFIG, QString(), "lastuser.ini", true); }

// Characters that separate, are reserved in Windows file names, or are controls; '%' too, so
// that two different names never share a folder.
bool mustEncode(QChar c) {
  const ushort u = c.unicode();
  return u < 0x20 || u == 0x7F || QStringLiteral("/\\<>:\"|?*%").contains(c);
}

QString percent(QChar c) { return "%" + QString::number(c.unicode(), 16).rightJustified(2, '0').toUpper(); }

}  // namespace

QString lastUserFolderName() {
  const QString name = getLastSaveUserName();
  // Windows drops trailing dots and blanks from a name ("..", "a." would become another
  // folder), so they are kept by encoding them too.
  int keepEnd = name.size();
  while (keepEnd > 0 && (name[keepEnd - 1] == '.' || name[keepEnd - 1] == ' ')) --keepEnd;
  QString folder;
  for (int i = 0; i < name.size(); ++i)
    folder += (i >= keepEnd || mustEncode(name[i])) ? percent(name[i]) : QString(name[i]);
  return folder;
}

QString readLastUserValue(const QString& key) {
  const QString path = lastUserIniPath();
  if (path.isEmpty() || !QFileInfo::exists(path)) return QString();
  QSettings settings(path, QSettings::IniFormat);
  settings.setIniCodec("UTF-8");
  return settings.value("/config/" + key).toString();
}

void writeLastUserValue(const QString& key, const QString& value) {
  const QString path = lastUserIniPath();
  if (path.isEmpty()) {
    qWarning("lastuser.ini: no configuration folder to write %s into", qUtf8Printable(key));
    return;
  }
  QSettings settings(path, QSettings::IniFormat);
  settings.setIniCodec("UTF-8");
  settings.setValue("/config/" + key, value);
  settings.sync();
  if (settings.status() != QSettings::NoError)
    qWarning("cannot write %s to %s", qUtf8Printable(key), qUtf8Printable(path));
}

QString getLastSaveUserName() {
  const QString name = readLastUserValue("name");
  return name.isEmpty() ? kGuest : name;
}

void resetLastUsername(const QString& name) { writeLastUserValue("name", name.isEmpty() ? kGuest : name); }

int getLastRoleRight() {
  const QString value = readLastUserValue("roleRight");
  return value.isEmpty() ? 0 : value.toInt();
}

void setLastRoleRight(int right) { writeLastUserValue("roleRight", QString("%1").arg(right)); }

short getLastUserRight() {
  const QString value = readLastUserValue("userRight");
  return value.isEmpty() ? -1 : static_cast<short>(value.toInt());
}

void setLastUserRight(short right) { writeLastUserValue("userRight", QString("%1").arg(right)); }

KW_APP_FOLDER_PATH_TYPE getLastUserRightPath() {
  return getLastUserRight() == 1 ? KW_FOLDER_TEMPLATE_LEVEL2 : KW_FOLDER_TEMPLATE_FREE;
}

QString getLastUserFilePath(const QString& fileName) {
  return getStorageFilePath(KW_FOLDER_CONFIG, lastUserFolderName(), fileName, true);
}
