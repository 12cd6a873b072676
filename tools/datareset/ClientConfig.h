// Where the tool finds the client: the installation's settings beside the program.
#pragma once

#include <string>

// The path of an existing file or folder with every link followed, "\" separating (the
// same file gives the same text however it was named); empty when it does not exist.
std::wstring ResolvedPath(const std::wstring& path);
// The program's own folder; empty when it cannot be told (then no path is built from it).
std::wstring GetExeDirectory();
// The client's full path (EXE\BIN_FILE of config\liveupdatecfg.ini, the value cut to 47
// characters), or "" when the value is empty or missing, or leads out of the installation
// folder (an absolute path, ".." above it, or a link to elsewhere).
std::wstring ReadClientBinPath();
// The client's single-instance mutex name (/root/app/object_name of config\app_cfg.xml),
// or "" when the file or the element is missing.
std::wstring ReadInstanceMutexName();
