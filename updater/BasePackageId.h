// The identifier of the installation's base package: "p" and the MD5 of the first bytes of
// update.ini. Patch packages are named after the base they apply to.
#pragma once

#include <string>

// "p" + 32 lower-case hex digits of the MD5 of the first 63 bytes (at most) of the file;
// empty when the file cannot be opened or is empty.
std::wstring GetBasePackageId(const std::wstring& updateIniPath);
