// ShellExecuteW for web addresses only: "open" (or no verb) of an http, https or mailto
// address hands it to the desktop's handler (QDesktopServices::openUrl, which a program or a
// test may redirect with QDesktopServices::setUrlHandler). Files, folders and programs are
// never opened or started, whatever the address says.
#pragma once

#include "platform/win32/types.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// A value above 32 when the address was handed over; SE_ERR_NOASSOC for another verb or an
// address that does not parse, SE_ERR_ACCESSDENIED for any other scheme (file: included),
// SE_ERR_FNF when the handler refused it. parameters, directory and show are not used.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);
