// The per-user runtime folder: $XDG_RUNTIME_DIR, else a folder of the user's under the temp
// folder. It must belong to the user and be closed to everyone else (0700); a folder that
// another user made or opened is refused, so nobody else can plant windows or sockets there.
#pragma once

#include <string>

namespace win32::ui {

// The folder's path, or an empty string (with a line on stderr) when no safe folder exists.
// `sub` is created inside it with the same rules when given.
std::string RuntimeFolder(const char* sub = nullptr);

// Whether `path` is a directory owned by the user with no rights for group or others.
bool IsPrivateFolder(const std::string& path);

}  // namespace win32::ui
