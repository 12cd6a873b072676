// The shell's special folders. Only the user's Documents folder exists here: the desktop's
// own choice (XDG_DOCUMENTS_DIR in the user's folder settings), else "Documents" in HOME.
#pragma once

#include "platform/win32/types.h"

#define CSIDL_PERSONAL 0x0005
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// `path` receives the folder (at most MAX_PATH characters with the terminator). With
// CSIDL_FLAG_CREATE a missing folder is made (with its parents); without it a missing folder
// answers HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND). Other folders: E_INVALIDARG.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
