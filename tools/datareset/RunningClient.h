// The running client: its single-instance mutex and its processes.
#pragma once

#include <string>

#include "platform/win32.h"

// Creates ClientInstanceMutex (initially owned, kept in `instanceMutex` until the program
// ends, so that no client starts during the reset) and reports whether the client runs:
// the mutex existed before. Without an instance name (or when the mutex cannot be made)
// no mutex can tell, so a process running the client's image counts as a running client.
bool IsClientRunning(HANDLE& instanceMutex);

// Whether a process runs the client's image (`clientPath`); with `endThem`, every such
// process is ended and waited for. Paths are compared resolved (real case, links
// followed), as the settings may spell the path in another case than the file system.
bool FindClientProcesses(const std::wstring& clientPath, bool endThem);
