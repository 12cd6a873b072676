/*
 * Reads the local calendar fields of a CTime through _localtime64_s, with 0 for any field whose
 * time cannot be converted.
 */
#include "platform/mfc/mfc_time.h"

// Converts into a local struct first, so *localTime is left untouched when the conversion fails.
struct tm* CTime::GetLocalTm(struct tm* localTime) const {
  if (!localTime) return nullptr;
  struct tm fields;
  if (_localtime64_s(&fields, &m_time) != 0) return nullptr;
  *localTime = fields;
  return localTime;
}

// tm_year counts from 1900 and tm_mon from 0, hence the +1900 here and the +1 in GetMonth.
int CTime::GetYear() const {
  struct tm fields;
  return GetLocalTm(&fields) ? fields.tm_year + 1900 : 0;
}

int CTime::GetMonth() const {
  struct tm fields;
  return GetLocalTm(&fields) ? fields.tm_mon + 1 : 0;
}

int CTime::GetDay() const {
  struct tm fields;
  return GetLocalTm(&fields) ? fields.tm_mday : 0;
}

int CTime::GetHour() const {
  struct tm fields;
  return GetLocalTm(&fields) ? fields.tm_hour : 0;
}

int CTime::GetMinute() const {
  struct tm fields;
  return GetLocalTm(&fields) ? fields.tm_min : 0;
}

int CTime::GetSecond() const {
  struct tm fields;
  return GetLocalTm(&fields) ? fields.tm_sec : 0;
}
