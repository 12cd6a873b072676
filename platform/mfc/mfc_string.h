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
  CString(const std::wstring& text) : m_text(text) {}

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  const wchar_t* GetString() const { return m_text.c_str(); }
  operator const wchar_t*() const { return m_text.c_str(); }
  const std::wstring& Str() const { return m_text; }

  // A buffer of at least `minLength` characters; ReleaseBuffer(-1) takes the text up to
  // its terminator.
  wchar_t* GetBuffer(int minLength = 0);
  wchar_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void Format(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);

  int Find(wchar_t c, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t c) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  int Replace(const wchar_t* from, const wchar_t* to);
  int Replace(wchar_t from, wchar_t to);
  CString& MakeLower();
  CString& Trim();
  CString& TrimLeft(const wchar_t* chars = nullptr);
  CString& TrimRight(const wchar_t* chars = nullptr);
  CString Tokenize(const wchar_t* delimiters, int& start) const;
  int CompareNoCase(const wchar_t* other) const;

  // clang-format off
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
  friend CString operator+(const CString& a, const wchar_t* b) { return CString(a.m_text + (b ? b : L"")); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == (b ? b : L""); }
  friend bool operator!=(const CString& a, const CString& b) { return a.m_text != b.m_text; }

 private:
  std::wstring m_text;
  // clang-format on
};

// In a Unicode build CString is the wide string; code that names the width uses CStringW.
typedef CString CStringW;
