// A text built in place inside a signal handler of a crashed process: the crash reporter's
// report and the shells' crash lines. Nothing here allocates, locks or calls the C library's
// formatting, which may be what crashed; the text lives in the object (on the handler's stack),
// is cut at its capacity and always ends with a NUL, so Get() may go straight to open().
//
//   CSignalSafeText<256> line;
//   line.Add("signal: ").Decimal(11).Add(" at 0x").Hex(address, 16);  // "signal: 11 at 0x00007F..."
//   write(fd, line.Get(), line.Length());
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

template <size_t Capacity>
class CSignalSafeText {
  static_assert(Capacity > 0, "room for the NUL at least");

 public:
  CSignalSafeText& Add(const char* text) {
    while (*text && m_length < Capacity - 1) m_text[m_length++] = *text++;
    m_text[m_length] = '\0';
    return *this;
  }
  CSignalSafeText& Add(const char* text, size_t length) {
    for (size_t i = 0; i < length && m_length < Capacity - 1; ++i) m_text[m_length++] = text[i];
    m_text[m_length] = '\0';
    return *this;
  }
  // A string prepared before the crash: only its characters are read here, up to a NUL in it
  // (the text goes on to calls that end it there).
  CSignalSafeText& Add(const std::string& text) { return Add(text.c_str()); }

  // At least minDigits digits, zeros in front: Decimal(7, 2) gives "07", Decimal(123, 2) "123".
  CSignalSafeText& Decimal(uint64_t value, unsigned minDigits = 1) { return Digits(value, 10, minDigits); }
  // Upper-case digits, as LogKit's "\x1B" escapes: Hex(255, 4) gives "00FF".
  CSignalSafeText& Hex(uint64_t value, unsigned minDigits = 1) { return Digits(value, 16, minDigits); }

  // LogKit's escaping, so one log line stays one line: "\n" and "\r" as those two characters,
  // other control characters but the tab (and DEL) as "\x" and two hex digits.
  CSignalSafeText& AddEscaped(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
      if (*p == '\n') Add("\\n");
      else if (*p == '\r') Add("\\r");
      else if ((*p < 0x20 && *p != '\t') || *p == 0x7F) Add("\\x").Hex(*p, 2);
      else Add(reinterpret_cast<const char*>(p), 1);
    }
    return *this;
  }

  const char* Get() const { return m_text; }
  size_t Length() const { return m_length; }

 private:
  CSignalSafeText& Digits(uint64_t value, unsigned base, unsigned minDigits) {
    char digits[64];  // 64 binary digits would be the most; the widest zeros are cut there too
    unsigned n = 0;
    do {
      digits[n++] = "0123456789ABCDEF"[value % base];
      value /= base;
    } while (value && n < sizeof(digits));
    while (n < minDigits && n < sizeof(digits)) digits[n++] = '0';
    char inOrder[sizeof(digits)];
    for (unsigned i = 0; i < n; ++i) inOrder[i] = digits[n - 1 - i];
    return Add(inOrder, n);
  }

  char m_text[Capacity] = {};
  size_t m_length = 0;
};

// A moment as the calendar gives it, from seconds since 1970-01-01 00:00 (proleptic Gregorian
// calendar): the time zone cannot be read in a signal handler, so callers add an offset they
// read before.
struct CIVIL_TIME {
  int64_t year;
  unsigned month;  // 1-12
  unsigned day;    // 1-31
  unsigned hour;
  unsigned minute;
  unsigned second;
};

inline CIVIL_TIME CivilTimeOf(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 0000-03-01, so a leap day is the last day of its year: 400-year eras of 146097
  // days, years of 365 days plus the leap days before them, months from March.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  CIVIL_TIME time{};
  time.day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  time.month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  time.year = yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0);
  time.hour = static_cast<unsigned>(rest / 3600);
  time.minute = static_cast<unsigned>(rest / 60 % 60);
  time.second = static_cast<unsigned>(rest % 60);
  return time;
}
