// Read-modify-write of a whole file that neither a crash nor a concurrent writer can break:
// an exclusive lock on the file orders writers across threads and processes, and the new
// content replaces the file by rename, so readers see the old or the new file, never half.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/types.h"

namespace win32 {

// Calls `edit` with the file's current bytes (empty when it does not exist); when it
// returns true the bytes it left replace the file. A missing file is created only when
// `create` is set. Returns ERROR_SUCCESS or the Windows error of the failed step
// (ERROR_ACCESS_DENIED for a read-only file, as Windows refuses to write one, and for a
// name that holds no regular file, such as a device or a FIFO, which is left unread).
DWORD UpdateFileLocked(const std::string& nativePath, bool create, const std::function<bool(std::string&)>& edit);

// Replaces the whole file with `bytes` the same way (under the lock, by rename, forced to
// disk with its folder entry); `mode` gives the new file's permissions.
DWORD ReplaceFileContents(const std::string& nativePath, const std::string& bytes, unsigned mode);

// Forces a folder's entries (renames, creations) to disk.
void SyncFolderOf(const std::string& nativePath);

// The layer's one atomic replace: puts the file `fromNative` in the place of `toNative` so
// that readers and a crash find the old file or the whole new one, never a part or none. Its
// content is forced to disk, it is renamed over the target, and the folder entries are forced
// to disk. The writers above and MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH replace through it. 0, or the errno of the step that failed.
int ReplaceDurably(const std::string& fromNative, const std::string& toNative);

}  // namespace win32
