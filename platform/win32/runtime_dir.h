// The per-user runtime folder that holds the files behind named kernel objects (mutexes,
// file mappings) and the window directory.
#pragma once

#include <string>

namespace win32 {

// $XDG_RUNTIME_DIR when it is a folder of this user's; else a 0700 folder of the user's
// under the temp folder ($TMPDIR or /tmp), created on first use; when $TMPDIR cannot hold it,
// the same folder under /tmp (where a process without TMPDIR has it); and when another user
// has taken those names first, ~/.cache/suite-runtime (0700). A folder that is not a real
// folder, belongs to another user or is open to others is refused: another user could
// otherwise see or hold this user's named objects. Returns "" with ERROR_ACCESS_DENIED when no
// safe folder is available.
std::string RuntimeDirectory();

// A file name of the form <kind>-<encoded name>, safe to put inside the runtime folder
// whatever the object name holds: "\", "/", ".." and control characters are
// percent-encoded, so a name can never walk out of the folder.
std::string RuntimeObjectFileName(const char* kind, const std::wstring& name);

}  // namespace win32
