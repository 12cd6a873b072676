// The folder of the running program, where the comparison finds the installation's files.
#pragma once

#include <QString>

#include "qdlgforge/QDlgForgeGlobal.h"

// The host program's folder (not this library's): its full path up to its last "\" or "/";
// the whole path when it has neither. Empty when the path cannot be read.
QDLGFORGE_EXPORT QString moduleDirectory();
