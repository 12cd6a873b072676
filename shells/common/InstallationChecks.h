// The installation checks of the start-up and the hand-off to the updater: a shell repairs
// nothing itself; every problem it finds starts ferrowin.exe beside it (through EnvKit), and
// only a missing ferrowin.exe is told to the user.
#pragma once

#include <string>
#include <vector>

#include "ShellKind.h"
#include "platform/win32/types.h"

// Step 8: true when the installation may start; false when a check failed and the updater
// took over (the start then ends without a main window).
bool RunInstallationChecks(SHELL_KIND kind);
// Step 9 (orbapp): whether the client's data must be cleared; logged only.
void CheckAppNeedClearData();
// Starts the updater beside this client; the updater's answer (EnvKit's), or 0 when orbapp
// has no trade manager. Without ferrowin.exe (or, in dealhost, without a trade manager) the
// user is told, the shell's browser sub-processes end and the process ends with code 0.
int RunUpdaterOrQuit(SHELL_KIND kind);
// Ends the direct children of `parentProcessId` whose image is `name` or ends with "\name"
// (case ignored). Each is read and ended through one handle, so a process id reused in
// between is never ended; a process whose image cannot be read is left alone.
void KillChildProcessesByName(DWORD parentProcessId, const std::wstring& name);
// 1 when a file of orb7_filelist.lst (read by the updater's rules for that list) is missing
// or the list cannot be opened, else 0. MiscKit writes finfo.txt over the listed files either
// way. The crash handler does the same from a plan prepared beforehand (CrashPlan.h).
int IsNeedRepair(SHELL_KIND kind);
// The listed files as the repair check tests them: the program folder, "\" and the listed
// path. False when orb7_filelist.lst cannot be opened.
bool ReadRepairEntries(std::vector<std::wstring>& entries);
// MiscKit's finfo.txt over those entries.
void WriteFileHashList(const std::vector<std::wstring>& entries);
// Step 29: asks the environment to start the trade process.
void RunKWCExe(SHELL_KIND kind);
