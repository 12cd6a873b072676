// Finding, ending and starting the client programs of an installation. Processes are named
// by the full path of their image; two paths are the same when they are equal ignoring
// case. Only the user's own processes are ever ended, and no id of 0 or below is used.
#pragma once

#include <string>

#include "platform/win32.h"

// The image path of a process; empty when it cannot be opened or its image not read.
std::wstring GetProcessImagePath(DWORD processId);
// Whether a process with this image path runs.
bool IsProcessRunning(const std::wstring& imagePath);
// Ends every process of the user whose image path is this one.
void KillProcessByPath(const std::wstring& imagePath);
// Ends the user's child processes of `parentId` whose image is `exeName` or ends in "\"
// followed by it (ignoring case); grandchildren are left alone.
void KillChildProcesses(DWORD parentId, const std::wstring& exeName);
// Ends one process of the user by id (exit code 0); ids of 0 or below are refused.
bool EndProcessById(int processId);
// Whether the process still runs (its exit code is STILL_ACTIVE).
bool IsProcessAlive(int processId);

// Starts a program with its path and its arguments passed apart, so a path with blanks
// can never be read as another program followed by arguments. Handles are closed.
bool StartProgram(const std::wstring& path, const std::wstring& arguments);
