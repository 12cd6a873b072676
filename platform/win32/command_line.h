// Windows command-line splitting, as the C runtime of a Windows program does it.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

// The first item is the program: it runs to the next blank or tab, or, when it starts with
// a quote, to the next quote, with no escapes. The rest are split at blanks and tabs
// outside quotes; 2n backslashes before a quote give n backslashes and the quote opens or
// closes a quoted part, 2n+1 give n backslashes and a literal quote; two quotes inside a
// quoted part give one literal quote; other backslashes are literal.
std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);
// One argument as a command line carries it, so that SplitCommandLine gives it back: quoted
// when empty or holding a blank, tab or quote, with the backslashes before a quote doubled.
std::wstring QuoteCommandLineArgument(const std::wstring& argument);

}  // namespace win32

// The process's command line: the program and its arguments as the process got them, each
// quoted as QuoteCommandLineArgument does. Made once; the text lives as long as the process.
LPWSTR GetCommandLineW();
