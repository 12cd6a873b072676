/*
 * Implements the CRT's number parsing, case-insensitive comparison, bounded copying, case mapping
 * and integer-to-text calls on a few shared helpers. Parsing goes through ParseMagnitude, which
 * reads digits against an unsigned limit, and ParseSigned, which fits that to a signed range.
 * Every copy and cat call goes through CopyChecked, and the in-place case calls go through
 * MapInPlace. ToLower and ToUpper handle ASCII directly and use one process-wide UTF-8 locale for
 * the rest. The _wcsicmp family lower-cases before comparing while CompareNoCase upper-cases, and
 * the two orders differ for characters between 'Z' and 'a'.
 */
#include "platform/win32/strings.h"

#include <climits>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace win32 {
namespace {

// Case mapping must not depend on the program's locale (Windows' does not), so it
// uses the built-in UTF-8 locale's tables; ASCII takes the fast path.
locale_t CaseLocale() {
  // Built once on first use and kept for the process; the "C" locale is the fallback when C.UTF-8
  // cannot be made.
  static locale_t s_locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return s_locale;
}

wchar_t ToLower(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? c + 32 : c;
  return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), CaseLocale()));
}

wchar_t ToUpper(wchar_t c) {
  if (c < 0x80) return (c >= L'a' && c <= L'z') ? c - 32 : c;
  return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), CaseLocale()));
}

// Compares at most count lower-cased characters and stops at a terminator both share; "ab" against
// "abc" meets 0 against 'c' and gives -1.
int CompareLowered(const wchar_t* a, const wchar_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    wchar_t ca = ToLower(a[i]), cb = ToLower(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

// Space and the range 0x09 to 0x0D: tab, line feed, vertical tab, form feed and carriage return.
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Values 0 to 35 for digits and letters of either case; any other character gives 99, which is
// never below a base, so the digit loops stop there.
int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'z') return c - L'a' + 10;
  if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
  return 99;
}

// strtol-style parse with the CRT's rules: base 0 reads 0x/0 prefixes; out of range
// clamps to the limits (as the magnitude) and sets ERANGE.
unsigned long long ParseMagnitude(const wchar_t* str, const wchar_t** end, int base, bool& negative, bool& overflow,
                                  unsigned long long limit) {
  const wchar_t* p = str;
  negative = false;
  overflow = false;
  while (IsBlank(*p)) ++p;
  // Only one sign is read: "--1" meets a second sign, finds no digits and parses nothing.
  if (*p == L'+' || *p == L'-') negative = (*p++ == L'-');
  // The prefix is taken only when a hex digit follows, so "0x" alone parses as 0 with the end just
  // after the 0.
  if ((base == 0 || base == 16) && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // Base 0 with a leading 0 reads octal: "010" gives 8.
    base = (p[0] == L'0') ? 8 : 10;
  }
  unsigned long long value = 0;
  const wchar_t* digits = p;
  for (; DigitValue(*p) < base; ++p) {
    unsigned d = static_cast<unsigned>(DigitValue(*p));
    // A digit is accepted only while value * base + d stays within limit: with limit 2147483648
    // and value 214748364, d = 8 passes since (2147483648 - 8) / 10 is 214748364, and d = 9
    // overflows.
    if (overflow || value > (limit - d) / static_cast<unsigned>(base)) {
      overflow = true;
      // Digits after an overflow are still consumed, so the end lands past the whole number.
      continue;
    }
    value = value * static_cast<unsigned>(base) + d;
  }
  // With no digits the end points back at the start, even past blanks and a sign.
  if (end) *end = (p == digits) ? str : p;
  return overflow ? limit : value;
}

long long ParseSigned(const wchar_t* str, wchar_t** end, int base, long long min, long long max) {
  if (!str) {
    errno = EINVAL;
    return 0;
  }
  bool negative, overflow;
  const wchar_t* stop = nullptr;
  // max + 1 is the magnitude of min, so the most negative value parses without overflow; a
  // positive value that large is caught just below.
  unsigned long long limit = static_cast<unsigned long long>(max) + 1;  // |min|
  unsigned long long magnitude = ParseMagnitude(str, &stop, base, negative, overflow, limit);
  if (end) *end = const_cast<wchar_t*>(stop);
  if (!negative && magnitude > static_cast<unsigned long long>(max)) overflow = true;
  if (overflow) {
    errno = ERANGE;
    return negative ? min : max;
  }
  // 0 - magnitude wraps in unsigned arithmetic, so the cast gives the negative value, min
  // included: "-5" gives -5.
  return negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
}

template <class Char>
errno_t CopyChecked(Char* dest, size_t size, const Char* src, size_t count, bool append) {
  // A missing or zero-sized destination is refused unwritten; a null source empties the
  // destination.
  if (!dest || size == 0) return EINVAL;
  if (!src) {
    dest[0] = 0;
    return EINVAL;
  }
  size_t start = 0;
  // The cat calls write from the destination's terminator; one with no terminator within size is
  // emptied and refused.
  if (append) {
    while (start < size && dest[start]) ++start;
    if (start == size) {  // destination not terminated
      dest[0] = 0;
      return EINVAL;
    }
  }
  size_t i = 0;
  while (i < count && src[i]) {
    // Each character needs room for itself and a terminator: with size 4 and source "abcd", 'd'
    // does not fit, so _TRUNCATE keeps "abc" and returns STRUNCATE, while any other count empties
    // the destination, existing text included, and gives ERANGE.
    if (start + i + 1 >= size) {
      if (count == _TRUNCATE) {
        dest[size - 1] = 0;
        return STRUNCATE;
      }
      dest[0] = 0;
      return ERANGE;
    }
    dest[start + i] = src[i];
    ++i;
  }
  dest[start + i] = 0;
  return 0;
}

template <class Char>
errno_t IntegerToText(unsigned long long magnitude, bool negative, Char* buffer, size_t size, int radix) {
  if (!buffer || size == 0) return EINVAL;
  buffer[0] = 0;
  if (radix < 2 || radix > 36) return EINVAL;
  // 72 holds 64 binary digits and a sign.
  Char digits[72];
  size_t n = 0;
  // do/while so that zero still writes "0"; digits come out lowest first and are reversed below.
  do {
    unsigned d = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
    digits[n++] = static_cast<Char>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude);
  if (negative) digits[n++] = '-';
  // -42 in base 10 collects "24-" and writes "-42", which needs size 4 with the terminator; a
  // smaller buffer stays empty and gives ERANGE.
  if (n + 1 > size) return ERANGE;
  for (size_t i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
  buffer[n] = 0;
  return 0;
}

}  // namespace

// The same upper-case mapping CompareNoCase compares with.
wchar_t FoldCase(wchar_t c) { return ToUpper(c); }

// "a" against "_" gives -1 here, as 'A' is below '_', while _wcsicmp gives 1; on a common prefix
// the shorter string orders first.
int CompareNoCase(std::wstring_view a, std::wstring_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    wchar_t ca = ToUpper(a[i]), cb = ToUpper(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Lengths are checked first, so strings of different lengths are never scanned.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

}  // namespace win32

int _wtoi(const wchar_t* str) { return static_cast<int>(win32::ParseSigned(str, nullptr, 10, INT_MIN, INT_MAX)); }

// A 32-bit range whatever the platform's long is: "3000000000" gives 2147483647 with ERANGE.
long _wtol(const wchar_t* str) { return static_cast<long>(win32::ParseSigned(str, nullptr, 10, INT32_MIN, INT32_MAX)); }

long long _wtoi64(const wchar_t* str) { return win32::ParseSigned(str, nullptr, 10, LLONG_MIN, LLONG_MAX); }

long long _wcstoi64(const wchar_t* str, wchar_t** end, int base) {
  return win32::ParseSigned(str, end, base, LLONG_MIN, LLONG_MAX);
}

// A minus sign negates in unsigned arithmetic, so "-1" gives ULLONG_MAX without ERANGE; only a
// magnitude beyond ULLONG_MAX overflows.
unsigned long long _wcstoui64(const wchar_t* str, wchar_t** end, int base) {
  if (!str) {
    errno = EINVAL;
    return 0;
  }
  bool negative, overflow;
  const wchar_t* stop = nullptr;
  unsigned long long v = win32::ParseMagnitude(str, &stop, base, negative, overflow, ULLONG_MAX);
  if (end) *end = const_cast<wchar_t*>(stop);
  if (overflow) {
    errno = ERANGE;
    return ULLONG_MAX;
  }
  return negative ? 0 - v : v;
}

long long _atoi64(const char* str) {
  if (!str) return 0;
  std::wstring wide;
  // Each byte is widened as its unsigned value; only blanks, a sign and ASCII digits affect the
  // result.
  for (const char* p = str; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return _wtoi64(wide.c_str());
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return INT_MAX;  // the CRT's answer to a null argument
  return win32::CompareLowered(a, b, static_cast<size_t>(-1));
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) {
  // A zero count answers equal before the nulls are checked.
  if (count == 0) return 0;
  if (!a || !b) return INT_MAX;
  return win32::CompareLowered(a, b, count);
}

int _stricmp(const char* a, const char* b) {
  if (!a || !b) return INT_MAX;
  return strcasecmp(a, b) < 0 ? -1 : (strcasecmp(a, b) > 0 ? 1 : 0);
}

int _strnicmp(const char* a, const char* b, size_t count) {
  if (count == 0) return 0;
  if (!a || !b) return INT_MAX;
  int r = strncasecmp(a, b, count);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

errno_t wcscpy_s(wchar_t* dest, size_t size, const wchar_t* src) {
  // (size_t)-2 is an unbounded count that is not _TRUNCATE, so a source too long for the
  // destination is an error, not cut.
  return win32::CopyChecked(dest, size, src, static_cast<size_t>(-2), false);
}
errno_t wcsncpy_s(wchar_t* dest, size_t size, const wchar_t* src, size_t count) {
  return win32::CopyChecked(dest, size, src, count, false);
}
errno_t wcscat_s(wchar_t* dest, size_t size, const wchar_t* src) {
  return win32::CopyChecked(dest, size, src, static_cast<size_t>(-2), true);
}
errno_t wcsncat_s(wchar_t* dest, size_t size, const wchar_t* src, size_t count) {
  return win32::CopyChecked(dest, size, src, count, true);
}
errno_t strcpy_s(char* dest, size_t size, const char* src) {
  return win32::CopyChecked(dest, size, src, static_cast<size_t>(-2), false);
}
errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count) {
  return win32::CopyChecked(dest, size, src, count, false);
}
errno_t strcat_s(char* dest, size_t size, const char* src) {
  return win32::CopyChecked(dest, size, src, static_cast<size_t>(-2), true);
}

namespace {
// Maps only up to the terminator, which must lie within size; otherwise the string is emptied with
// EINVAL.
errno_t MapInPlace(wchar_t* str, size_t size, wchar_t (*map)(wchar_t)) {
  if (!str || size == 0) return EINVAL;
  size_t len = 0;
  while (len < size && str[len]) ++len;
  if (len == size) {  // not terminated within the buffer
    str[0] = 0;
    return EINVAL;
  }
  for (size_t i = 0; i < len; ++i) str[i] = map(str[i]);
  return 0;
}
}  // namespace

errno_t _wcslwr_s(wchar_t* str, size_t size) { return MapInPlace(str, size, win32::ToLower); }
errno_t _wcsupr_s(wchar_t* str, size_t size) { return MapInPlace(str, size, win32::ToUpper); }
wchar_t* _wcslwr(wchar_t* str) {
  // Size wcslen + 1 always includes the terminator, so MapInPlace's check always passes.
  if (str) MapInPlace(str, wcslen(str) + 1, win32::ToLower);
  return str;
}
wchar_t* _wcsupr(wchar_t* str) {
  if (str) MapInPlace(str, wcslen(str) + 1, win32::ToUpper);
  return str;
}

// Widening to long long before negating keeps INT_MIN's magnitude, 2147483648, representable.
errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix) {
  // Like the CRT, only base 10 writes a sign; other bases show the two's-complement bits.
  if (radix == 10)
    return win32::IntegerToText<wchar_t>(value < 0 ? 0ull - static_cast<long long>(value) : value, value < 0, buffer,
                                         size, radix);
  // Negative values are read as unsigned bits: -1 in base 16 gives "ffffffff".
  return win32::IntegerToText<wchar_t>(static_cast<unsigned int>(value), false, buffer, size, radix);
}
errno_t _i64tow_s(long long value, wchar_t* buffer, size_t size, int radix) {
  // For LLONG_MIN the unsigned subtraction gives 9223372036854775808, a magnitude no signed type
  // holds.
  if (radix == 10)
    return win32::IntegerToText<wchar_t>(
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value), value < 0,
        buffer, size, radix);
  return win32::IntegerToText<wchar_t>(static_cast<unsigned long long>(value), false, buffer, size, radix);
}
errno_t _ui64tow_s(unsigned long long value, wchar_t* buffer, size_t size, int radix) {
  return win32::IntegerToText<wchar_t>(value, false, buffer, size, radix);
}

LPWSTR StrStrIW(LPCWSTR str, LPCWSTR find) {
  if (!str || !find) return nullptr;
  size_t n = wcslen(find);
  // Each start is tried with a window capped at find's length by wcsnlen, so near the end a
  // shorter window fails on length; an empty find matches at the start of a non-empty str, and an
  // empty str gives nullptr.
  for (LPCWSTR p = str; *p; ++p)
    if (win32::EqualsNoCase(std::wstring_view(p, wcsnlen(p, n)), std::wstring_view(find, n)))
      return const_cast<LPWSTR>(p);
  return nullptr;
}

LPWSTR StrStrW(LPCWSTR str, LPCWSTR find) {
  if (!str || !find) return nullptr;
  return const_cast<LPWSTR>(wcsstr(str, find));
}

// Nulls compare as empty strings, so this never answers INT_MAX as _wcsicmp does.
int StrCmpIW(LPCWSTR a, LPCWSTR b) { return _wcsicmp(a ? a : L"", b ? b : L""); }
int lstrlenW(LPCWSTR str) { return str ? static_cast<int>(wcslen(str)) : 0; }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return StrCmpIW(a, b); }
int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  // Nulls count as empty; the result is reduced to -1, 0 or 1.
  int r = wcscmp(a ? a : L"", b ? b : L"");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
