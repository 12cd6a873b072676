// Private-profile (INI) files with Windows rules: section and key names compare without
// case, values lose surrounding blanks and one pair of matching quotes, results are cut to
// the caller's buffer with the terminator. Files are UTF-8 (a BOM is kept), UTF-16LE files
// with a BOM are read and written as such. A write replaces the file atomically under a
// per-file lock, so a crash never leaves half a file and concurrent writers lose nothing.
// A file name without a folder names a file in the current folder (there is no Windows
// folder to look in).
#pragma once

#include "platform/win32/types.h"

// Value of key in section (default when absent; nullptr default means ""). A nullptr
// section lists the section names, a nullptr key the section's key names, each list as
// names ending in "\0" with one more "\0" at the end. Returns the characters copied
// without the final terminator: size - 1 for a cut value, size - 2 for a cut list.
DWORD GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultValue, LPWSTR returned, DWORD size,
                               LPCWSTR fileName);
// Leading blanks, an optional sign and decimal digits; text that is no number gives 0, a
// missing or empty value gives the default.
UINT GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT defaultValue, LPCWSTR fileName);
// Creates the file, section and key as needed; a nullptr value deletes the key and a
// nullptr key deletes the whole section. A section, key or value holding CR or LF is
// refused with ERROR_INVALID_PARAMETER (it would add lines that are read back as keys).
BOOL WritePrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR value, LPCWSTR fileName);
// The section's "key=value" lines as a double-terminated list (size - 2 when cut).
DWORD GetPrivateProfileSectionW(LPCWSTR appName, LPWSTR returned, DWORD size, LPCWSTR fileName);
// Replaces the section's entries with the double-terminated "key=value" list (refused,
// like a value, when an entry holds CR or LF).
BOOL WritePrivateProfileSectionW(LPCWSTR appName, LPCWSTR entries, LPCWSTR fileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR fileName);
