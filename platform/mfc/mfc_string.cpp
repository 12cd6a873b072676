/*
 * Implements the CString members that do more than forward to the wrapped std::wstring. Lengths
 * and positions are ints over that string, and each method clamps or rejects out-of-range ints
 * instead of passing them to the standard library. GetBuffer or GetBufferSetLength hand out the
 * string's own storage, and ReleaseBuffer then trims the string back to the text written into it.
 * Format routes through FormatV to win32::vFormatW, which replaces the whole text.
 */
#include "platform/mfc/mfc_string.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/win32/format.h"

// Only grows the string, never shrinks it. The added characters are zeros, so after GetBuffer(5)
// on "ab" the buffer is "ab" plus three zeros, and ReleaseBuffer(-1) brings it back to length 2.
wchar_t* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
  return m_text.data();
}

// A negative length is taken as 0 and gives an empty string, where a negative size_t would be
// huge.
wchar_t* CString::GetBufferSetLength(int length) {
  m_text.resize(static_cast<size_t>(std::max(length, 0)));
  return m_text.data();
}

// -1 measures up to the first zero character. The min means a length larger than the buffer never
// grows the string.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(std::wcslen(m_text.c_str()));
  m_text.resize(std::min(static_cast<size_t>(newLength), m_text.size()));
}

void CString::FormatV(const wchar_t* format, va_list args) { m_text = win32::vFormatW(format, args); }

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

// A start equal to the length is allowed and finds nothing. A negative start, or one past the end,
// returns -1 before the cast to size_t could wrap it.
int CString::Find(wchar_t c, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t at = m_text.find(c, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

// A null substring counts as not found rather than being handed to find.
int CString::Find(const wchar_t* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t at = m_text.find(sub, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t c) const {
  size_t at = m_text.rfind(c);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

// The count is clamped to 0..length, so "abc".Left(5) is "abc" and Left(-1) is empty.
CString CString::Left(int count) const {
  return CString(m_text.substr(0, static_cast<size_t>(std::clamp(count, 0, GetLength()))));
}

// After clamping, the substring starts count characters from the end: for "abc", Right(2) starts
// at 1 and gives "bc".
CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

// Passing the whole length as the count takes everything from first onwards, since Mid clamps the
// count to what is left.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// first is clamped before count, so count can never run past the end. "hello".Mid(3, 10) gives
// "lo", and Mid(9, 1) clamps first to 5 and gives "".
CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

// An empty pattern would match at every position and never end, so it replaces nothing. A null
// replacement counts as empty.
int CString::Replace(const wchar_t* from, const wchar_t* to) {
  if (!from || !*from) return 0;
  std::wstring f = from, t = to ? to : L"";
  int count = 0;
  // The search resumes past the inserted text, so a replacement that contains the pattern is not
  // matched again. "aa" with "a" replaced by "aa" gives "aaaa" and a count of 2.
  for (size_t at = 0; (at = m_text.find(f, at)) != std::wstring::npos; at += t.size(), ++count)
    m_text.replace(at, f.size(), t);
  return count;
}

// Returns how many characters were changed; 0 when from never occurs.
int CString::Replace(wchar_t from, wchar_t to) {
  int count = 0;
  for (wchar_t& c : m_text)
    if (c == from) c = to, ++count;
  return count;
}

// Lowers each character with towlower, which follows the current C locale.
CString& CString::MakeLower() {
  for (wchar_t& c : m_text) c = static_cast<wchar_t>(std::towlower(c));
  return *this;
}

// A null set means whitespace as iswspace sees it; otherwise any character found in chars is
// stripped.
CString& CString::TrimLeft(const wchar_t* chars) {
  size_t i = 0;
  while (i < m_text.size() && (chars ? std::wcschr(chars, m_text[i]) != nullptr : std::iswspace(m_text[i]) != 0)) ++i;
  m_text.erase(0, i);
  return *this;
}

CString& CString::TrimRight(const wchar_t* chars) {
  size_t n = m_text.size();
  while (n > 0 && (chars ? std::wcschr(chars, m_text[n - 1]) != nullptr : std::iswspace(m_text[n - 1]) != 0)) --n;
  m_text.resize(n);
  return *this;
}

// Strips whitespace only, right end first; the result is the same either way.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

// start is the caller's cursor, and -1 means no more tokens. For "a,,b" with ",": start 0 returns
// "a" and sets start to 2. The next call skips the second comma, returns "b" and sets start to 5.
// The call after that sees 5 >= 4 and returns empty with -1.
CString CString::Tokenize(const wchar_t* delimiters, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  // Null delimiters give an empty set, so the rest of the string from start is one token.
  std::wstring d = delimiters ? delimiters : L"";
  size_t from = m_text.find_first_not_of(d, static_cast<size_t>(start));
  if (from == std::wstring::npos) {
    start = -1;
    return CString();
  }
  size_t to = m_text.find_first_of(d, from);
  if (to == std::wstring::npos) to = m_text.size();
  // Moves start one past the delimiter that ended the token. When the token ran to the end, start
  // becomes the length plus 1, which the range check at the top turns into -1.
  start = static_cast<int>(std::min(to + 1, m_text.size() + 1));
  return CString(m_text.substr(from, to - from));
}

// Lowers copies of both strings and compares them, giving -1, 0 or 1. A null other compares as an
// empty string.
int CString::CompareNoCase(const wchar_t* other) const {
  std::wstring a = m_text, b = other ? other : L"";
  for (wchar_t& c : a) c = static_cast<wchar_t>(std::towlower(c));
  for (wchar_t& c : b) c = static_cast<wchar_t>(std::towlower(c));
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}
