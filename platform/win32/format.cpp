#include "platform/win32/format.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/win32/text.h"

namespace win32 {
namespace {

enum class Size { Default, Char, Short, Long32, Int64, Pointer, LongDouble };
enum class Width { Default, Narrow, Wide };

struct Conversion {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;
  Size size = Size::Default;
  Width textWidth = Width::Default;
};

std::wstring Widen(const std::string& s) { return Utf8ToWide(s); }

template <class Char>
std::basic_string<Char> FromAscii(const std::string& s) {
  return std::basic_string<Char>(s.begin(), s.end());
}

// The text being formatted, bounded: once it would pass `limit` characters it keeps only
// what fits and notes the overflow, so a huge width or precision ("%*d" with INT_MAX)
// never builds a huge text. A counting call keeps only the length.
template <class Char>
class CBoundedText {
 public:
  CBoundedText(size_t limit, bool store) : m_limit(limit), m_store(store) {}

  void Append(size_t count, Char c) {
    const size_t take = Take(count);
    if (m_store) m_text.append(take, c);
  }
  void Append(const Char* text, size_t count) {
    const size_t take = Take(count);
    if (m_store) m_text.append(text, take);
  }
  void Append(const std::basic_string<Char>& text) { Append(text.data(), text.size()); }

  bool Overflowed() const { return m_overflow; }
  size_t Length() const { return m_length; }
  std::basic_string<Char>& Text() { return m_text; }

 private:
  size_t Take(size_t count) {
    const size_t room = m_limit - m_length;
    const size_t take = count < room ? count : room;
    if (take < count) m_overflow = true;
    m_length += take;
    return take;
  }

  std::basic_string<Char> m_text;
  size_t m_limit;
  size_t m_length = 0;
  bool m_store;
  bool m_overflow = false;
};

// The width's blanks before or after the body.
template <class Char>
void Pad(CBoundedText<Char>& out, const std::basic_string<Char>& body, const Conversion& conv) {
  size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
  size_t blanks = body.size() < width ? width - body.size() : 0;
  if (!conv.left) out.Append(blanks, Char(' '));
  out.Append(body);
  if (conv.left) out.Append(blanks, Char(' '));
}

// Digits, precision, sign or prefix and zero padding of one integer conversion. The zeros
// of the precision and of the '0' flag are counted, not built.
template <class Char>
void FormatInteger(CBoundedText<Char>& out, uint64_t magnitude, bool negative, char conversion,
                   const Conversion& conv) {
  unsigned base = (conversion == 'o') ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  for (uint64_t v = magnitude; v; v /= base) digits.insert(digits.begin(), digitSet[v % base]);
  if (magnitude == 0 && conv.precision != 0) digits = "0";
  size_t zeros = 0;
  if (conv.precision > 0 && digits.size() < static_cast<size_t>(conv.precision))
    zeros = static_cast<size_t>(conv.precision) - digits.size();
  std::string prefix;
  bool isSigned = conversion == 'd' || conversion == 'i';
  if (isSigned) {
    if (negative) prefix = "-";
    else if (conv.plus) prefix = "+";
    else if (conv.space) prefix = " ";
  }
  if (conv.alternate && magnitude != 0) {
    if (base == 16) prefix = conversion == 'X' ? "0X" : "0x";
    else if (base == 8 && zeros == 0 && digits[0] != '0') digits.insert(0, "0");
  }
  if (conv.zero && !conv.left && conv.precision < 0 && conv.width > 0) {
    size_t used = prefix.size() + digits.size();
    if (used < static_cast<size_t>(conv.width)) zeros = static_cast<size_t>(conv.width) - used;
  }
  const size_t body = prefix.size() + zeros + digits.size();
  const size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
  const size_t blanks = body < width ? width - body : 0;
  if (!conv.left) out.Append(blanks, Char(' '));
  out.Append(FromAscii<Char>(prefix));
  out.Append(zeros, Char('0'));
  out.Append(FromAscii<Char>(digits));
  if (conv.left) out.Append(blanks, Char(' '));
}

// Floating point goes through the C library with the same flags: its digits agree with
// the Windows CRT's for these conversions.
template <class Value>
std::string PrintFloat(const std::string& format, Value value) {
  char buffer[512];
  int n = snprintf(buffer, sizeof buffer, format.c_str(), value);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');  // huge %f values, long precisions
  snprintf(big.data(), big.size(), format.c_str(), value);
  big.resize(static_cast<size_t>(n));
  return big;
}

// Beyond this precision a double's or long double's exact decimal (or hexadecimal)
// expansion has ended: more precision only adds zeros, which are counted, not printed.
constexpr int kExactFloatPrecision = 20000;

template <class Char>
void FormatFloat(CBoundedText<Char>& out, va_list* args, char conversion, const Conversion& conv) {
  std::string format = "%";
  if (conv.plus) format += '+';
  if (conv.space) format += ' ';
  if (conv.alternate) format += '#';
  const bool general = conversion == 'g' || conversion == 'G';
  // %g without '#' drops trailing zeros, so its text stops growing with the precision.
  const bool zerosShow = !general || conv.alternate;
  size_t extraZeros = 0;
  int precision = conv.precision;
  if (precision > kExactFloatPrecision) {
    if (zerosShow) extraZeros = static_cast<size_t>(precision - kExactFloatPrecision);
    precision = kExactFloatPrecision;
  }
  if (precision >= 0) format += "." + std::to_string(precision);
  std::string body = conv.size == Size::LongDouble ? PrintFloat(format + 'L' + conversion, va_arg(*args, long double))
                                                   : PrintFloat(format + conversion, va_arg(*args, double));
  const bool finite = body.find_first_of("nN") == std::string::npos;  // not inf or nan
  // The precision's zeros go before the exponent ("e+05", "p+3"), or at the end.
  size_t exponent = body.size();
  if (finite && conversion != 'f' && conversion != 'F') {
    size_t at = body.find_last_of(conversion == 'a' || conversion == 'A' ? "pP" : "eE");
    if (at != std::string::npos) exponent = at;
  }
  // The width is applied here, not by the C library: blanks, or zeros after the sign and
  // any "0x" with the '0' flag.
  size_t sign = 0;
  if (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) sign = 1;
  if ((conversion == 'a' || conversion == 'A') && body.size() >= sign + 2 && body[sign] == '0' &&
      (body[sign + 1] == 'x' || body[sign + 1] == 'X'))
    sign += 2;
  const size_t length = body.size() + extraZeros;
  const size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
  const size_t fill = length < width ? width - length : 0;
  const bool zeroFill = conv.zero && !conv.left && finite;
  if (!conv.left && !zeroFill) out.Append(fill, Char(' '));
  out.Append(FromAscii<Char>(body.substr(0, sign)));
  if (zeroFill) out.Append(fill, Char('0'));
  out.Append(FromAscii<Char>(body.substr(sign, exponent - sign)));
  out.Append(extraZeros, Char('0'));
  out.Append(FromAscii<Char>(body.substr(exponent)));
  if (conv.left) out.Append(fill, Char(' '));
}

// Text of a %s conversion in the output's width; a null pointer prints "(null)".
template <class Char>
std::basic_string<Char> StringArgument(va_list* args, bool wideArgument, int precision);

template <>
std::basic_string<wchar_t> StringArgument<wchar_t>(va_list* args, bool wideArgument, int precision) {
  std::wstring text;
  if (wideArgument) {
    const wchar_t* s = va_arg(*args, const wchar_t*);
    if (!s) s = L"(null)";
    text = precision >= 0 ? std::wstring(s, wcsnlen(s, static_cast<size_t>(precision))) : std::wstring(s);
    return text;
  }
  const char* s = va_arg(*args, const char*);
  if (!s) s = "(null)";
  if (precision < 0) return Widen(s);
  // The precision counts characters; the first `precision` of them lie within 4 bytes
  // each, so no more than that is read of a buffer that may have no terminator.
  text = Widen(std::string(s, strnlen(s, static_cast<size_t>(precision) * 4)));
  if (text.size() > static_cast<size_t>(precision)) text.resize(static_cast<size_t>(precision));
  return text;
}

template <>
std::basic_string<char> StringArgument<char>(va_list* args, bool wideArgument, int precision) {
  if (!wideArgument) {
    const char* s = va_arg(*args, const char*);
    if (!s) s = "(null)";
    return precision >= 0 ? std::string(s, strnlen(s, static_cast<size_t>(precision))) : std::string(s);
  }
  const wchar_t* s = va_arg(*args, const wchar_t*);
  if (!s) s = L"(null)";
  std::wstring text = precision >= 0 ? std::wstring(s, wcsnlen(s, static_cast<size_t>(precision))) : std::wstring(s);
  return WideToUtf8(text);
}

template <class Char>
std::basic_string<Char> CharArgument(va_list* args, bool wideArgument) {
  int value = va_arg(*args, int);
  std::wstring wide =
      wideArgument ? std::wstring(1, static_cast<wchar_t>(value)) : Widen(std::string(1, static_cast<char>(value)));
  if (!wideArgument && static_cast<unsigned char>(value) >= 0x80)
    wide = std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(value)));  // a lone byte stays itself
  if constexpr (sizeof(Char) == sizeof(wchar_t)) return wide;
  else return WideToUtf8(wide);
}

template <class Char>
bool IsDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

// Reads flags, width, precision and length; false for a malformed conversion.
template <class Char>
bool ParseSpec(const Char*& p, va_list* args, Conversion& conv) {
  for (;; ++p) {
    if (*p == Char('-')) conv.left = true;
    else if (*p == Char('+')) conv.plus = true;
    else if (*p == Char(' ')) conv.space = true;
    else if (*p == Char('#')) conv.alternate = true;
    else if (*p == Char('0')) conv.zero = true;
    else break;
  }
  if (*p == Char('*')) {
    conv.width = va_arg(*args, int);
    if (conv.width < 0) {
      conv.left = true;
      conv.width = -conv.width;
    }
    ++p;
  } else {
    while (IsDigit(*p)) conv.width = conv.width * 10 + (*p++ - Char('0'));
  }
  if (*p == Char('.')) {
    ++p;
    conv.precision = 0;
    if (*p == Char('*')) {
      conv.precision = va_arg(*args, int);
      if (conv.precision < 0) conv.precision = -1;  // as if none was given
      ++p;
    } else {
      while (IsDigit(*p)) conv.precision = conv.precision * 10 + (*p++ - Char('0'));
    }
  }
  switch (*p) {
    case Char('h'):
      ++p;
      if (*p == Char('h')) {
        ++p;
        conv.size = Size::Char;
      } else {
        conv.size = Size::Short;
      }
      conv.textWidth = Width::Narrow;
      break;
    case Char('l'):
      ++p;
      if (*p == Char('l')) {
        ++p;
        conv.size = Size::Int64;
      } else {
        conv.size = Size::Long32;
        conv.textWidth = Width::Wide;
      }
      break;
    case Char('w'):
      ++p;
      conv.textWidth = Width::Wide;
      break;
    case Char('L'):
      ++p;
      conv.size = Size::LongDouble;
      break;
    case Char('z'):
    case Char('t'):
    case Char('j'):
      ++p;
      conv.size = Size::Pointer;
      break;
    case Char('I'):
      ++p;
      if (p[0] == Char('6') && p[1] == Char('4')) {
        p += 2;
        conv.size = Size::Int64;
      } else if (p[0] == Char('3') && p[1] == Char('2')) {
        p += 2;
        conv.size = Size::Long32;
      } else {
        conv.size = Size::Pointer;
      }
      break;
    default: break;
  }
  return *p != 0;
}

// Formats into `out`; false for an invalid conversion. Stops as soon as `out` overflows.
template <class Char>
bool Format(CBoundedText<Char>& out, const Char* format, va_list* args) {
  const bool wideOutput = sizeof(Char) == sizeof(wchar_t);
  bool ok = true;
  for (const Char* p = format; *p && !out.Overflowed(); ++p) {
    if (*p != Char('%')) {
      out.Append(1, *p);
      continue;
    }
    const Char* start = p++;
    if (*p == Char('%')) {
      out.Append(1, Char('%'));
      continue;
    }
    Conversion conv;
    if (!ParseSpec(p, args, conv)) {
      out.Append(start, static_cast<size_t>(p - start));
      ok = false;
      break;
    }
    char c = static_cast<char>(*p);
    if (static_cast<wchar_t>(*p) > 0x7F) c = '\0';
    switch (c) {
      case 'd':
      case 'i': {
        int64_t v;
        if (conv.size == Size::Int64 || conv.size == Size::Pointer) v = va_arg(*args, int64_t);
        else v = va_arg(*args, int);
        if (conv.size == Size::Short) v = static_cast<short>(v);
        if (conv.size == Size::Char) v = static_cast<signed char>(v);
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        FormatInteger(out, magnitude, v < 0, c, conv);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v;
        if (conv.size == Size::Int64 || conv.size == Size::Pointer) v = va_arg(*args, uint64_t);
        else v = va_arg(*args, unsigned int);
        if (conv.size == Size::Short) v = static_cast<unsigned short>(v);
        if (conv.size == Size::Char) v = static_cast<unsigned char>(v);
        FormatInteger(out, v, false, c, conv);
        break;
      }
      case 'p': {
        Conversion hex = conv;
        hex.precision = 16;
        hex.alternate = false;
        FormatInteger(out, reinterpret_cast<uintptr_t>(va_arg(*args, void*)), false, 'X', hex);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': FormatFloat(out, args, c, conv); break;
      case 's':
      case 'S': {
        // Lower case is the output's own width, upper case the other, unless h/l/w say.
        bool wide = conv.textWidth == Width::Wide || (conv.textWidth == Width::Default && ((c == 's') == wideOutput));
        Conversion text = conv;
        text.zero = false;
        Pad(out, StringArgument<Char>(args, wide, conv.precision), text);
        break;
      }
      case 'c':
      case 'C': {
        bool wide = conv.textWidth == Width::Wide || (conv.textWidth == Width::Default && ((c == 'c') == wideOutput));
        Pad(out, CharArgument<Char>(args, wide), conv);
        break;
      }
      default:  // %n and unknown conversions are refused
        out.Append(start, static_cast<size_t>(p + 1 - start));
        ok = false;
        break;
    }
  }
  return ok;
}

// What a counting call can report: the CRT's lengths are ints.
constexpr size_t kMostCounted = static_cast<size_t>(INT_MAX);

// Formats at most `limit` characters; false for an invalid conversion.
template <class Char>
bool FormatBounded(CBoundedText<Char>& out, const Char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  bool ok = Format(out, format, &copy);
  va_end(copy);
  return ok;
}

// The length of the text, or -1 when it would pass INT_MAX characters (or is invalid).
template <class Char>
int CountFormatted(const Char* format, va_list args) {
  if (!format) return -1;
  CBoundedText<Char> out(kMostCounted, false);
  if (!FormatBounded(out, format, args) || out.Overflowed()) return -1;
  return static_cast<int>(out.Length());
}

// The safe-CRT buffer rules shared by the wide and narrow calls. No more of the text is
// built than the buffer or the count can take.
template <class Char>
int WriteSafe(Char* buffer, size_t size, size_t count, const Char* format, va_list args) {
  if (!buffer || size == 0 || !format) {
    if (buffer && size) buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  const bool truncate = count == _TRUNCATE;
  CBoundedText<Char> out(truncate ? size - 1 : (count < size ? count : size), true);
  if (!FormatBounded(out, format, args)) {
    buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  std::basic_string<Char>& text = out.Text();
  if (truncate) {
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return out.Overflowed() ? -1 : static_cast<int>(text.size());
  }
  // Overflowing a count below the buffer's size cuts the text there; anything else that
  // does not fit with its terminator leaves an empty buffer.
  const bool cut = out.Overflowed() && count < size;
  if (!cut && (out.Overflowed() || text.size() + 1 > size)) {
    buffer[0] = 0;
    errno = ERANGE;
    return -1;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return cut ? -1 : static_cast<int>(text.size());
}

}  // namespace

std::wstring vFormatW(const wchar_t* format, va_list args) {
  if (!format) return std::wstring();
  CBoundedText<wchar_t> out(kMostCounted, true);
  FormatBounded(out, format, args);
  return out.Overflowed() ? std::wstring() : std::move(out.Text());
}

std::wstring FormatW(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = vFormatW(format, args);
  va_end(args);
  return text;
}

std::string vFormatA(const char* format, va_list args) {
  if (!format) return std::string();
  CBoundedText<char> out(kMostCounted, true);
  FormatBounded(out, format, args);
  return out.Overflowed() ? std::string() : std::move(out.Text());
}

std::string FormatA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vFormatA(format, args);
  va_end(args);
  return text;
}

}  // namespace win32

int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
  return win32::WriteSafe(buffer, size, static_cast<size_t>(-2), format, args);
}

int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(buffer, size, format, args);
  va_end(args);
  return n;
}

int _vsnwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args) {
  return win32::WriteSafe(buffer, size, count, format, args);
}

int _snwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vsnwprintf_s(buffer, size, count, format, args);
  va_end(args);
  return n;
}

int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
  if (!format) return -1;
  if (!buffer) return count == 0 ? win32::CountFormatted(format, args) : -1;
  win32::CBoundedText<wchar_t> out(count, true);
  win32::FormatBounded(out, format, args);
  const std::wstring& text = out.Text();
  text.copy(buffer, text.size());
  if (text.size() < count) buffer[text.size()] = 0;
  return out.Overflowed() ? -1 : static_cast<int>(text.size());
}

int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vsnwprintf(buffer, count, format, args);
  va_end(args);
  return n;
}

int _vscwprintf(const wchar_t* format, va_list args) { return win32::CountFormatted(format, args); }

int _scwprintf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vscwprintf(format, args);
  va_end(args);
  return n;
}

int vsprintf_s(char* buffer, size_t size, const char* format, va_list args) {
  return win32::WriteSafe(buffer, size, static_cast<size_t>(-2), format, args);
}

int sprintf_s(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsprintf_s(buffer, size, format, args);
  va_end(args);
  return n;
}

int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args) {
  return win32::WriteSafe(buffer, size, count, format, args);
}

int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vsnprintf_s(buffer, size, count, format, args);
  va_end(args);
  return n;
}

int _scprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = win32::CountFormatted(format, args);
  va_end(args);
  return n;
}
