// Opening a file for binary reading the way the updater's whole-file reads do it: a file that
// cannot be opened is reported in the log with the system's error code.
#pragma once

#include <cstdio>
#include <string>

// The open file (the caller closes it), or nullptr after the log line.
FILE* OpenFileForReading(const std::wstring& path);
