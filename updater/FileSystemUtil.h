// File-system steps shared by staging, install and the client lock, in the forms that keep
// an installation whole when the process dies between two of them: replacing is one atomic
// rename, backups are made without ever removing the file they back up, and record data is
// forced to disk before the operation it describes.
#pragma once

#include <string>

bool PathExists(const std::wstring& path);
// Whether two paths name the same file: Windows compares paths without case, and either
// separator may appear in them. The one comparison of paths; texts without case: _wcsicmp.
bool SamePathNoCase(const std::wstring& a, const std::wstring& b);
bool IsDirectoryPath(const std::wstring& path);
// Creates the folder with all missing levels; an existing folder counts as success.
bool CreateDirectoryTree(const std::wstring& folder);
// Puts source at target in one step, replacing whatever target held; target never
// disappears on the way. False (with the system's error) when the rename fails.
bool ReplaceFileAtomic(const std::wstring& source, const std::wstring& target);
// Makes backup a second name of file's present content (a hard link, or a flushed copy
// where links are not possible), so that file itself is never missing.
bool MakeBackupName(const std::wstring& file, const std::wstring& backup);
// Whether two files exist and hold the same bytes.
bool SameFileContent(const std::wstring& first, const std::wstring& second);
// Deletes a file after clearing its read-only attribute; true when it is gone.
bool DeleteFileForce(const std::wstring& path);
// Deletes a file, or, when it cannot be deleted (a running program's image), parks it in
// bakDir under its own name, which the next start clears. True when path is gone.
bool DeleteOrPark(const std::wstring& path, const std::wstring& bakDir);
// Puts `from` at `path`: one atomic rename, or, when path is a running program's image
// (which, as on Windows, may be renamed but not replaced), path renamed to `aside` first,
// then `from` renamed in and `aside` removed or parked in bakDir. False with path unchanged
// (or back in place) when a rename fails.
bool PutInPlace(const std::wstring& from, const std::wstring& path, const std::wstring& aside,
                const std::wstring& bakDir);
