// Path, module and file-attribute helpers of the updater. Paths are wide text in Windows
// form ("\" or "/" separating); a folder part never carries a trailing separator.
#pragma once

#include <string>

// The folder part: "/" turned into "\", then everything before the last "\"; empty when
// there is no separator. C:\a\b.txt gives C:\a, C:\a.txt gives C:.
std::wstring GetDirOfPath(const std::wstring& path);
// The file-name part after the last "\" or "/"; the path itself when it has none.
std::wstring GetFileNameOfPath(const std::wstring& path);
// The running executable's full path, however long it is.
std::wstring GetModulePath();
// The executable's folder: the updater's own folder, which is the installation folder.
std::wstring GetModuleDir();
// The running executable's product version "a.b.c.d" from its version resource; empty
// text when it has none or it cannot be read.
std::wstring GetSelfFileVersion();
// Clears the read-only attribute of a file that has it; does nothing otherwise.
void ClearReadOnly(const std::wstring& path);
