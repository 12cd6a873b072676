// The folders of KWBrowserCore. The core folder is the folder of the core's own file (with
// its separator); every engine file lies below it. The application folder is the program
// folder, where the logs go: the core folder without a final "NewCefEngine\" when it ends so,
// else the core folder itself ("C:\P\NewCefEngine\" gives "C:\P\", "C:\P\newcefengine\" itself).
// Paths are growable texts: no 260-character limit cuts them.
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"
#include "engine/EngineSettings.h"

namespace kwcore {

// The folder part of a module's path, keeping its last separator ("\" or "/").
KWBROWSERCORE_API std::wstring CoreFolderOfModulePath(const std::wstring& modulePath);
// Compared case-sensitively and only on a core folder longer than the 13 characters of
// "NewCefEngine\" (either separator).
KWBROWSERCORE_API std::wstring ApplicationFolderOf(const std::wstring& coreFolder);
// The engine's settings for a core in `coreFolder`: its folders below the core folder, the
// log below the application folder, zh-CN for the locale and the accepted languages.
// The sandbox stays on unless the process runs as root, where Chromium cannot run one.
KWBROWSERCORE_API EngineSettings EngineSettingsFor(const std::wstring& coreFolder, bool runningAsRoot);

}  // namespace kwcore
