// Folders of the window layer inside the per-user runtime folder (win32::RuntimeDirectory).
// Each must belong to the user and be closed to everyone else (0700); a folder that another
// user made or opened is refused, so nobody else can plant windows or sockets there.
#pragma once

#include <string>

namespace win32::ui {

// The runtime folder, or its sub-folder `sub` (created with the same rules); an empty string
// (with a line on stderr) when no safe folder exists.
std::string RuntimeFolder(const char* sub = nullptr);

// Whether `path` is a directory owned by the user with no rights for group or others.
bool IsPrivateFolder(const std::string& path);

}  // namespace win32::ui
