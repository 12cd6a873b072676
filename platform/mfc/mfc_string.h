// CString: MFC's wide string over std::wstring. Format is the layer's formatter with the
// Windows rules of wide formats (%s is a wide string, %S a narrow UTF-8 one, %I64d).
#pragma once

#include <cstdarg>
#include <string>

#include "platform/win32/types.h"

class CString {
 public:
  CString() = default;
  CString(const wchar_t* text) : m_text(text ? text : L"") {}
  CString(const wchar_t* text, int length) : m_text(text, static_cast<size_t>(std::max(length, 0))) {}
  CString(const std::wstring& text) : m_text(text) {}
  CString(wchar_t c, int count = 1) : m_text(static_cast<size_t>(std::max(count, 0)), c) {}
  // Narrow text is UTF-8 here (the ANSI code page of this platform).
  explicit CString(const char* utf8);

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  const wchar_t* GetString() const { return m_text.c_str(); }
  operator const wchar_t*() const { return m_text.c_str(); }
  const std::wstring& Str() const { return m_text; }
  wchar_t GetAt(int i) const { return m_text.at(static_cast<size_t>(i)); }
  wchar_t operator[](int i) const { return GetAt(i); }
  void SetAt(int i, wchar_t c) { m_text.at(static_cast<size_t>(i)) = c; }

  // A buffer of at least `minLength` characters; ReleaseBuffer(-1) takes the text up to
  // its terminator.
  wchar_t* GetBuffer(int minLength = 0);
  wchar_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // The string `id` of the program's string table (see string_table.h).
  BOOL LoadString(UINT id);
  void Format(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);
  void AppendFormat(const wchar_t* format, ...);

  int Find(wchar_t c, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t c) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  int Replace(const wchar_t* from, const wchar_t* to);
  int Replace(wchar_t from, wchar_t to);
  int Remove(wchar_t c);
  int Insert(int index, const wchar_t* text);
  int Delete(int index, int count = 1);
  CString& MakeLower();
  CString& MakeUpper();
  CString& Trim();
  CString& Trim(const wchar_t* chars);
  CString& TrimLeft(const wchar_t* chars = nullptr);
  CString& TrimRight(const wchar_t* chars = nullptr);
  CString Tokenize(const wchar_t* delimiters, int& start) const;
  int Compare(const wchar_t* other) const { return m_text.compare(other ? other : L""); }
  int CompareNoCase(const wchar_t* other) const;

  // clang-format off
  CString& operator+=(const CString& s) { m_text += s.m_text; return *this; }
  CString& operator+=(const wchar_t* s) { m_text += s ? s : L""; return *this; }
  CString& operator+=(wchar_t c) { m_text += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
  friend CString operator+(const CString& a, const wchar_t* b) { return CString(a.m_text + (b ? b : L"")); }
  friend CString operator+(const wchar_t* a, const CString& b) { return CString((a ? a : L"") + b.m_text); }
  friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_text + b); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == (b ? b : L""); }
  friend bool operator!=(const CString& a, const CString& b) { return a.m_text != b.m_text; }
  friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

 private:
  std::wstring m_text;
  // clang-format on
};

// In a Unicode build CString is the wide string; code that names the width uses CStringW.
typedef CString CStringW;
