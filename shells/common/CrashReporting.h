// The crash reporter's set-up at step 16 of the start-up: name, flags, support address, the
// files every report attaches, the shell's two handlers, the filter, and what the reporter
// does with a report (send, show or save), chosen by app_cfg.xml's exact text.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "AppConfig.h"
#include "ShellKind.h"
#include "platform/win32/types.h"

// The report server compiled in; MiscKit's remote configuration may replace it.
extern const wchar_t kDefaultCrashServerUrl[];
// The fixed names (relative to the program folder) every report of the kind attaches.
const std::vector<std::wstring>& CrashFileNames(SHELL_KIND kind);
// The full paths given to the reporter, in its order: the fixed names joined to `programDir`,
// and for orbapp every file below its Logs folder (dot folders skipped). Duplicates once.
std::set<std::wstring> CollectCrashAttachments(SHELL_KIND kind, const std::wstring& programDir);

void SetUpCrashReporting(SHELL_KIND kind, const CAppConfig& config);

// The reporter's handlers, async-signal-safe (CrashPlan.h). Before the report: the instance
// lock goes (a new start may run at once) and, when client files are missing, Update.ini (the
// next start hands over to the updater). After it (orbapp): the crash is noted for probing.
void PreCrashHandler(INT_PTR param);
void PostCrashHandler(INT_PTR param);
