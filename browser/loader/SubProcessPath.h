// Recognising the engine's sub-process executable, KWWeb.exe, by its path: the loader inside it
// loads the core that sits beside it instead of choosing one.
//   ...\NewCefEngine\kwweb.EXE -> the new core; D:\App\KWWeb.exe -> the older core;
//   D:\App\MyKWWeb.exe -> not the sub-process.
#pragma once

#include <string>

namespace kwloader {

enum class SubProcessCore { kNone, kNew, kOld };

// The path's ending "\kwweb.exe" is compared without regard to case, either separator
// matching; a path of at least 23 characters ending in "newcefengine\kwweb.exe" runs the new
// core.
SubProcessCore SubProcessKind(const std::wstring& exePath);

// The length of the "\kwweb.exe" ending, cut from the path to give the executable's folder.
constexpr size_t kSubProcessNameLength = 10;

}  // namespace kwloader
