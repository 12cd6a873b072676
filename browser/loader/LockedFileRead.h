// The loader's two locked file reads. Both take a shared lock on the whole file that fails
// at once instead of waiting, so a writer holding the file exclusively makes them fail
// rather than block the start of a client. The lock is the one the private-profile writer
// takes, so a read never sees the file while an INI write replaces it.
#pragma once

#include <string>

namespace kwloader {

enum class IniReadResult {
  kValue,   // the file was read and the key holds a text
  kEmpty,   // the file was read and the key is missing or empty
  kBusy,    // the file is locked by another writer or reader that excludes us
  kFailed,  // the file could not be opened (or created)
};

// The INI value read under the lock, telling a missing key from a file that could not be
// read. The file is created empty when it is missing.
IniReadResult ReadIniValueLockedResult(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                       std::wstring& text);
// The same; true when a non-empty text was read.
bool ReadIniValueLocked(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                        std::wstring& text);

// The file's bytes read under the lock; empty when it cannot be opened, locked or read
// (failures after the open are logged on "ProcessSafeFileIO").
std::string SafeFileIO(const std::wstring& path);

}  // namespace kwloader
