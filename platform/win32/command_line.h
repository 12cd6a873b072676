// Windows command-line splitting, as the C runtime of a Windows program does it.
#pragma once

#include <string>
#include <vector>

namespace win32 {

// The first item is the program: it runs to the next blank or tab, or, when it starts with
// a quote, to the next quote, with no escapes. The rest are split at blanks and tabs
// outside quotes; 2n backslashes before a quote give n backslashes and the quote opens or
// closes a quoted part, 2n+1 give n backslashes and a literal quote; two quotes inside a
// quoted part give one literal quote; other backslashes are literal.
std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);

}  // namespace win32
