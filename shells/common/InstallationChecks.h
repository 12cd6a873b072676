// The installation checks of the start-up and the hand-off to the updater. Their checks come
// with the installation-check work; until then every installation passes, nothing is handed
// over and no process is started.
#pragma once

#include "ShellKind.h"

// Step 8: true when the installation may start; false when a check failed and the updater
// took over (the start then ends without a main window).
bool RunInstallationChecks(SHELL_KIND kind);
// Step 9 (orbapp): whether the client's data must be cleared; logged only.
void CheckAppNeedClearData();
// Step 10: starts the updater beside this client; the updater's answer (not used).
int RunUpdaterOrQuit(SHELL_KIND kind);
// Step 29: asks the environment to start the trade process.
void RunKWCExe(SHELL_KIND kind);
