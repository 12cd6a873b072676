// Where the Qt layer's files lie: the installation's folders (configuration, templates, data,
// resources, logs, crash reports, the last user's folder), file paths inside them, the switch
// between plain files and the resource bundle res/kwapp.rcc, and the last-user settings in
// lastuser.ini.
//
// Every path is built from the running program's folder (QCoreApplication::applicationDirPath,
// APP below) with "/" separators; the configuration folder (CFG) is "config" for the quotes
// client and "tradeConfig" for the trade client, as chosen once by setAppType. Nothing here
// throws: a path that cannot be formed, or a required file that is missing, is an empty string.
#pragma once

#include <QString>

#include "qshellkit/QShellKitGlobal.h"

// The application kind: 0 keeps its settings in "config", any other value in "tradeConfig".
enum eAppConfigDefine {
  APP_CONFIG_QUOTE = 0,
  APP_CONFIG_TRADE = 1,
};

// The installation's folders by kind (the values are part of the interface).
enum KW_APP_FOLDER_PATH_TYPE {
  KW_FOLDER_CONFIG = 1,           // APP/CFG
  KW_FOLDER_TEMPLATE_FREE = 2,    // APP/CFG/Template/free
  KW_FOLDER_TEMPLATE_LEVEL2 = 3,  // APP/CFG/Template/level2
  KW_FOLDER_TRADE = 4,            // APP/CFG/trade
  KW_FOLDER_DATA = 5,             // APP/data
  KW_FOLDER_NONE = 6,             // no folder
  KW_FOLDER_RESOURCE = 7,         // APP/res
  KW_FOLDER_LOGS = 8,             // APP/logs
  KW_FOLDER_LAST_USER = 9,        // APP/CFG/<last user>, only made by the creating lookups
  KW_FOLDER_CRASH = 10,           // APP/crash, only made by the creating lookups
};

QSHELLKIT_EXPORT void setAppType(eAppConfigDefine type);
QSHELLKIT_EXPORT void setApplicationDirPath(const QString& path);
// The text stored by setApplicationDirPath; no path of this file is built from it.
QSHELLKIT_EXPORT QString getApplicationDirPath();

// The folder of a kind; nothing is created (kinds 9 and 10 give an empty string here).
QSHELLKIT_EXPORT QString getDefaultFolderPath(KW_APP_FOLDER_PATH_TYPE type);
// folder[/subFolder]/fileName in the folder of `type`, which is created when missing. In
// directory mode the sub folder is created too and the file need not exist; otherwise the
// path is given only when the file exists. An empty file name gives an empty string.
QSHELLKIT_EXPORT QString getStorageFilePath(KW_APP_FOLDER_PATH_TYPE type, const QString& subFolder,
                                            const QString& fileName, bool directoryMode);
// APP/CFG[/subFolder]/fileName when that file exists (nothing is created); APP/CFG/ for two
// empty arguments.
QSHELLKIT_EXPORT QString getBaseConfigFilePath(const QString& subFolder, const QString& fileName);
// APP/CFG, created when missing; the flag changes nothing.
QSHELLKIT_EXPORT QString getConfigPath(bool create = true);
QSHELLKIT_EXPORT QString getDataPath();
QSHELLKIT_EXPORT QString getLogsPath();
QSHELLKIT_EXPORT QString getCrashPath();
QSHELLKIT_EXPORT QString getLibsPath();
// In qrc mode ":/folder/file", else APP/folder/file (empty parts left out).
QSHELLKIT_EXPORT QString getResourcePath(const QString& folder, const QString& file);
// ":/" in qrc mode, else APP/res.
QSHELLKIT_EXPORT QString getResourcePath();
// Whether APP/res/kwapp.rcc exists, decided at the first call for the life of the process.
QSHELLKIT_EXPORT bool isQrcMode();

// lastuser.ini in APP/CFG, section "config": name, roleRight, userRight.
QSHELLKIT_EXPORT QString getLastSaveUserName();
QSHELLKIT_EXPORT void resetLastUsername(const QString& name);
QSHELLKIT_EXPORT int getLastRoleRight();
QSHELLKIT_EXPORT void setLastRoleRight(int right);
QSHELLKIT_EXPORT short getLastUserRight();
QSHELLKIT_EXPORT void setLastUserRight(short right);
// The level-2 template folder (3) for a stored userRight of exactly 1, else the free one (2).
QSHELLKIT_EXPORT KW_APP_FOLDER_PATH_TYPE getLastUserRightPath();
// APP/CFG/<last user>/fileName, the user's folder created.
QSHELLKIT_EXPORT QString getLastUserFilePath(const QString& fileName);
