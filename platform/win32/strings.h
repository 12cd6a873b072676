// C runtime string calls of the Windows CRT (wide and narrow) with their Windows results.
// The "safe" variants report bad arguments through their errno_t result and, where the CRT
// empties the destination, empty it too; they never end the process.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
typedef int errno_t;
#endif

#ifndef STRUNCATE
#define STRUNCATE 80
#endif
#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<size_t>(-1))
#endif

namespace win32 {

// Case folding as Windows compares names without case (upper-case mapping per code point).
wchar_t FoldCase(wchar_t c);
int CompareNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace win32

// Numbers: leading blanks, an optional sign, then decimal digits up to the first other
// character; nothing parsed gives 0; out of range gives the type's limit.
int _wtoi(const wchar_t* str);
long _wtol(const wchar_t* str);  // limited to the 32-bit range of a Windows long
long long _wtoi64(const wchar_t* str);
long long _wcstoi64(const wchar_t* str, wchar_t** end, int base);
unsigned long long _wcstoui64(const wchar_t* str, wchar_t** end, int base);
long long _atoi64(const char* str);

int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);

errno_t wcscpy_s(wchar_t* dest, size_t size, const wchar_t* src);
errno_t wcsncpy_s(wchar_t* dest, size_t size, const wchar_t* src, size_t count);
errno_t wcscat_s(wchar_t* dest, size_t size, const wchar_t* src);
errno_t wcsncat_s(wchar_t* dest, size_t size, const wchar_t* src, size_t count);
errno_t strcpy_s(char* dest, size_t size, const char* src);
errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count);
errno_t strcat_s(char* dest, size_t size, const char* src);
errno_t _wcslwr_s(wchar_t* str, size_t size);
errno_t _wcsupr_s(wchar_t* str, size_t size);
wchar_t* _wcslwr(wchar_t* str);
wchar_t* _wcsupr(wchar_t* str);

template <size_t N>
errno_t wcscpy_s(wchar_t (&dest)[N], const wchar_t* src) {
  return wcscpy_s(dest, N, src);
}
template <size_t N>
errno_t wcsncpy_s(wchar_t (&dest)[N], const wchar_t* src, size_t count) {
  return wcsncpy_s(dest, N, src, count);
}
template <size_t N>
errno_t wcscat_s(wchar_t (&dest)[N], const wchar_t* src) {
  return wcscat_s(dest, N, src);
}
template <size_t N>
errno_t strcpy_s(char (&dest)[N], const char* src) {
  return strcpy_s(dest, N, src);
}
template <size_t N>
errno_t strcat_s(char (&dest)[N], const char* src) {
  return strcat_s(dest, N, src);
}

// Number to text in the given base (2..36), lower-case digits as the CRT writes them.
errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix);
errno_t _i64tow_s(long long value, wchar_t* buffer, size_t size, int radix);
errno_t _ui64tow_s(unsigned long long value, wchar_t* buffer, size_t size, int radix);

// First occurrence of `find` in `str` without regard to case; nullptr when absent.
LPWSTR StrStrIW(LPCWSTR str, LPCWSTR find);
LPWSTR StrStrW(LPCWSTR str, LPCWSTR find);
int StrCmpIW(LPCWSTR a, LPCWSTR b);
int lstrlenW(LPCWSTR str);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
