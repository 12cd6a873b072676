// The data reset: after the user agrees, ends the running client, renames the client's
// "data" folder to a dated backup ("databk_YYYYMMDDhhmmss") and offers to start the client
// again. Every way through ends with exit code 0.
#pragma once

#include <string>

#include "platform/win32.h"

int wmain(int argc, wchar_t* argv[]);

// "databk_" and the local time of `now`, each part from its own conversion.
std::wstring BackupFolderName(__time64_t now);
