// The crash reporter's set-up at step 16 of the start-up. The reporter's configuration comes
// with the crash-report work; until then the step writes only its two lines.
#pragma once

#include "AppConfig.h"
#include "ShellKind.h"

void SetUpCrashReporting(SHELL_KIND kind, const CAppConfig& config);
