// Windows paths on POSIX: "\" and "/" both separate, and a component not found with its
// exact case is looked up case-insensitively in its folder, as Windows does.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32 {

// The native (UTF-8, "/"-separated) path for a Windows-style path. Existing components
// are matched case-insensitively when the exact name is absent; the rest is kept as given.
std::string ToNativePath(std::wstring_view path);
std::string ToNativePath(std::string_view path);
// The inverse for display and for values handed back to callers: native separators stay "/".
std::wstring FromNativePath(std::string_view path);

}  // namespace win32
