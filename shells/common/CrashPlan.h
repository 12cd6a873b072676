// The shell's part of a crash, safe to run inside the crash reporter's signal handler. What
// the handlers need (paths, the client-file list, the log file) is prepared at the reporter's
// set-up; the handlers themselves make only async-signal-safe calls: no allocation, no lock,
// nothing of LogKit, MiscKit or MonitorKit. So a crash inside the allocator or under a
// logger's lock still leaves its report, and the removal of Update.ini, at once.
//
// Before the report (RunPreCrashPlan), as the repair check would do it:
//   - a file of orb7_filelist.lst that is missing (or an unreadable list) means repair:
//     its lines go straight into the runtime log and Update.ini is deleted, so the next
//     start hands over to the updater;
//   - finfo.txt (each listed path with its file's MD5, as MiscKit writes it) is written by a
//     forked child, which the handler waits for a moment so that the report attaches it.
// After the report (RunPostCrashPlan, orbapp): its line goes into the runtime log.
// What needs the outside libraries (MonitorKit's crash probe; finfo.txt when no child could
// be started) is noted in "CrashFollowUp.txt" of the program folder, and the next start
// finishes it (FinishCrashFollowUp).
#pragma once

#include <string>

#include "ShellKind.h"

// Reads the list and prepares everything; called once, at the crash reporter's set-up.
void PrepareCrashPlan(SHELL_KIND kind);
// Async-signal-safe; nothing happens before PrepareCrashPlan.
void RunPreCrashPlan();
void RunPostCrashPlan();

// At a start (the instance taken, no update running): what the last crash noted is done now
// and the note is removed.
void FinishCrashFollowUp(SHELL_KIND kind);

// The note's name in the program folder.
inline constexpr wchar_t kCrashFollowUpFile[] = L"CrashFollowUp.txt";
