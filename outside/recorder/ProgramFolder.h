// The folder of the running program, where the stand-ins find the installation's files and
// keep their logs ("Logs"), as the outside libraries do beside the programs that load them.
#pragma once

#include <string>

namespace outside {

// The program's folder without a trailing separator ("/opt/client" for /opt/client/orbapp.exe);
// empty when the program's path cannot be read.
std::wstring ProgramFolder();
// The program's full path.
std::wstring ProgramPath();
// The folder's "Logs" subfolder, created when missing; empty when it cannot be had.
std::wstring LogsFolder();
// The folder of a loaded library of this process named by its file name ("DataHub.dll"),
// without a trailing separator; empty when no such library is loaded.
std::wstring ModuleFolder(const wchar_t* moduleName);

}  // namespace outside
