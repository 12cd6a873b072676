// Paths of the loader: the executable's and the current folder, the "NewCefEngine" folder
// rule, and joining. Every path is a growable string: no path is cut at 260 characters.
#pragma once

#include <string>

namespace kwloader {

// The full path of the process's executable; empty (with the last error) on failure.
std::wstring ModuleFileName();
// The current folder; empty (with the last error) on failure.
std::wstring CurrentDirectory();
// The folder part of a path as PathRemoveFileSpecW cuts it; empty when nothing was cut.
std::wstring FolderOf(const std::wstring& path);
// Removes a trailing "\NewCefEngine" (either separator, case-sensitive, and only from a path
// longer than that ending), leaving the parent folder without a trailing separator. True
// when it was removed.
bool RemoveNewCefEngineEnding(std::wstring& path);
// `dir` and `file` joined as PathCombineW joins them ("." and ".." resolved, an absolute
// `file` stands alone), without its length limit.
std::wstring CombinePath(const std::wstring& dir, const std::wstring& file);

}  // namespace kwloader
