// Trimming of settings and list lines, one rule for the updater and the stand-ins that read the
// same files (the client file list, liveupdatecfg.ini).
#pragma once

#include <string>

// The text without the white space at its ends: "  orbapp.exe \t" gives "orbapp.exe".
std::wstring TrimBlanks(const std::wstring& text);
