// The client file list orb7_filelist.lst: which of the installation's files must exist. The
// updater's repair check, the shells' repair check and the utility library's client-file
// check read it by these same rules, so a data reset never makes one of them ask for a repair
// the others would not.
#pragma once

#include <string>
#include <vector>

// The paths of the list that name files which must exist, in the list's order, relative to
// the folder that holds the list. UTF-8 lines (a byte-order mark is ignored) of at most 1022
// bytes (a longer line reads as several), CR LF or LF, trimmed; empty lines, lines under
// "KwTrade\" or "Data\" and lines ending in ".dat" (all without case) are passed over.
// False when the list cannot be opened.
bool ReadClientFileList(const std::wstring& listPath, std::vector<std::wstring>& paths);
