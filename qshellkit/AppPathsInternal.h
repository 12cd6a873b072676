// The helpers behind AppPaths.h, shared by the path and the last-user settings sources.
#pragma once

#include <QString>

#include "qshellkit/AppPaths.h"

// "config" or "tradeConfig", by the application kind.
QString configFolderName();
// The folder of a kind, created when missing; empty when it cannot be formed or made.
QString folderPathByType(KW_APP_FOLDER_PATH_TYPE type);
// folder[/subFolder]/fileName ("/" before the file name even when it is empty); empty for an
// empty folder.
QString joinStoragePath(const QString& folder, const QString& subFolder, const QString& fileName);
// True when the path exists or could be made with all its missing parents.
bool ensureFolderExists(const QString& path);
// A path on disk as Windows finds it: a component missing with its exact case is the entry of
// its folder that differs only in case ("logs" finds an existing "Logs").
QString withExistingCase(const QString& path);
// The last user's name as a single folder name inside CFG (see LastUserSettings.cpp).
QString lastUserFolderName();
QString readLastUserValue(const QString& key);
void writeLastUserValue(const QString& key, const QString& value);
