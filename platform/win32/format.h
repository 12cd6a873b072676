// printf-style formatting with Windows rules (our own formatter: glibc's differs). In a
// wide format %s and %c take wide text and %S and %C narrow (UTF-8) text; in a narrow
// format the other way round; %hs/%ls/%ws name the width outright. Integers without a
// length and with "l" are 32-bit (a Windows long), "ll"/"I64" 64-bit, "I32" 32-bit,
// "I"/"z"/"t"/"j" pointer-sized; %p prints 16 upper-case hex digits; a null string prints
// "(null)"; %n is refused. Flags "-+ #0", width and precision (also "*") as in C.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/win32/strings.h"
#include "platform/win32/types.h"

namespace win32 {

// The formatted text; an invalid conversion is copied as written.
std::wstring FormatW(const wchar_t* format, ...);
std::wstring vFormatW(const wchar_t* format, va_list args);
std::string FormatA(const char* format, ...);
std::string vFormatA(const char* format, va_list args);

}  // namespace win32

// The safe-CRT calls. When the text and its terminator do not fit, swprintf_s leaves an
// empty string and returns -1; _snwprintf_s with _TRUNCATE keeps what fits and returns -1;
// with a count it writes at most that many characters (returning -1 when it cut). Invalid
// arguments or conversions give -1 (and an empty buffer where one was given).
int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...);
int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);
int _snwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...);
int _vsnwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args);
// The older call: at most `count` characters, no terminator when the text fills them, -1
// when it had to cut.
int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
// The length the text would have, without the terminator.
int _scwprintf(const wchar_t* format, ...);
int _vscwprintf(const wchar_t* format, va_list args);

int sprintf_s(char* buffer, size_t size, const char* format, ...);
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...);
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args);
int _scprintf(const char* format, ...);

template <size_t N>
int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(buffer, N, format, args);
  va_end(args);
  return n;
}
template <size_t N>
int _snwprintf_s(wchar_t (&buffer)[N], size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vsnwprintf_s(buffer, N, count, format, args);
  va_end(args);
  return n;
}
template <size_t N>
int sprintf_s(char (&buffer)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsprintf_s(buffer, N, format, args);
  va_end(args);
  return n;
}
