#include "InstallationChecks.h"

bool RunInstallationChecks(SHELL_KIND) { return true; }

void CheckAppNeedClearData() {}

int RunUpdaterOrQuit(SHELL_KIND) { return 0; }

void RunKWCExe(SHELL_KIND) {}
