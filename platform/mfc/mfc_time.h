// CTime: MFC's point in time, seconds since 1970-01-01 00:00:00 UTC in 64 bits. Its fields
// (year, month, ...) are the machine's local time through _localtime64_s, and each field is 0
// when the time cannot be converted (before 1970 or after the year 3000), as MFC answers.
#pragma once

#include <ctime>

#include "platform/win32/time.h"

class CTime {
 public:
  CTime() = default;
  CTime(__time64_t time) : m_time(time) {}  // NOLINT: converts as MFC's does

  __time64_t GetTime() const { return m_time; }
  // The local fields into *localTime; null when the time cannot be converted.
  struct tm* GetLocalTm(struct tm* localTime) const;

  int GetYear() const;    // e.g. 2025
  int GetMonth() const;   // 1..12
  int GetDay() const;     // 1..31
  int GetHour() const;    // 0..23
  int GetMinute() const;  // 0..59
  int GetSecond() const;  // 0..59

 private:
  __time64_t m_time = 0;
};
