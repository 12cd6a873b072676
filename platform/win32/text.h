// Text conversions. WCHAR is wchar_t (one unit per code point here); files, logs and JSON
// are UTF-8; UTF-16 only where a binary record's layout says so. The ANSI code page (CP_ACP)
// is UTF-8 on this platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008

namespace win32 {

// Invalid sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
// Strict variants: false (and nothing written) on invalid input.
bool TryUtf8ToWide(std::string_view utf8, std::wstring& out);
bool TryWideToUtf8(std::wstring_view wide, std::string& out);
bool IsValidUtf8(std::string_view utf8);

// A 64-bit hash of bytes that every process computes alike (FNV-1a): for short fixed-length
// file names derived from longer ones.
uint64_t StableHash(std::string_view bytes);

std::u16string WideToUtf16(std::wstring_view wide);
std::wstring Utf16ToWide(std::u16string_view utf16);

}  // namespace win32

// Windows conversion calls over the same rules (code pages CP_ACP and CP_UTF8).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);
