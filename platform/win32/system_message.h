// The system's message texts for error codes (FormatMessageW with FORMAT_MESSAGE_FROM_SYSTEM)
// and the local-memory release that goes with an allocated message.
#pragma once

#include <cstdarg>

#include "platform/win32/types.h"

typedef HANDLE HLOCAL;

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(primary, sub) ((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary))

// Only FORMAT_MESSAGE_FROM_SYSTEM is served (ERROR_INVALID_PARAMETER for other sources), in
// one language whatever the language id. The text of a known code ends in "\r\n", as the
// system's texts do; an unknown code fails with ERROR_MR_MID_NOT_FOUND. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really an LPWSTR* that receives a new buffer,
// which the caller frees with LocalFree; otherwise the text is copied into `buffer` of
// `size` characters (ERROR_INSUFFICIENT_BUFFER when it does not fit). Returns the
// characters stored without the terminator, 0 on failure.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);
// Frees memory the system allocated for the caller (FormatMessageW's buffer); nullptr on
// success, as on Windows.
HLOCAL LocalFree(HLOCAL memory);
