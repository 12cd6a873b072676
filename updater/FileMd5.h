// The MD5 of a whole file, as the package lists give it: the updater checks every downloaded
// package against its list's digest before staging it.
#pragma once

#include <string>

// The lower-case hex MD5 of a file's whole content, or empty text when it cannot be read.
std::wstring GetFileMd5(const std::wstring& path);
