// Handing a web or mail address to the desktop: ShellExecuteW opens only "http:", "https:"
// and "mailto:" URLs, through Qt's desktop URL handler (the user's browser or mail program),
// never through a shell. Files, programs and other schemes are refused.
#pragma once

#include "platform/win32/types.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Greater than 32 on success; SE_ERR_ACCESSDENIED for a refused verb or target (logged),
// SE_ERR_NOASSOC when the desktop has no handler for it.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);
