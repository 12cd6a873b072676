#include "platform/mfc/mfc_string.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/win32/text.h"

namespace mfc {

namespace {

template <class T>
std::wstring FormatOne(const std::wstring& spec, T value) {
  wchar_t buf[512];
  int n = std::swprintf(buf, sizeof buf / sizeof buf[0], spec.c_str(), value);
  return n < 0 ? std::wstring() : std::wstring(buf, static_cast<size_t>(n));
}

// Pads or cuts a string argument by the spec's width, precision and '-' flag.
std::wstring Fit(std::wstring text, const std::wstring& flags, int width, int precision) {
  if (precision >= 0 && text.size() > static_cast<size_t>(precision)) text.resize(static_cast<size_t>(precision));
  if (width > 0 && text.size() < static_cast<size_t>(width)) {
    std::wstring pad(static_cast<size_t>(width) - text.size(), L' ');
    text = flags.find(L'-') != std::wstring::npos ? text + pad : pad + text;
  }
  return text;
}

}  // namespace

std::wstring FormatWindowsV(const wchar_t* format, va_list args) {
  std::wstring out;
  if (!format) return out;
  va_list ap;
  va_copy(ap, args);
  for (const wchar_t* p = format; *p; ++p) {
    if (*p != L'%') {
      out += *p;
      continue;
    }
    if (p[1] == L'%') {
      out += L'%';
      ++p;
      continue;
    }
    const wchar_t* q = p + 1;
    std::wstring flags;
    while (*q && std::wcschr(L"-+ #0", *q)) flags += *q++;
    int width = -1, precision = -1;
    if (*q == L'*') {
      width = va_arg(ap, int);
      if (width < 0) flags += L'-', width = -width;
      ++q;
    } else {
      for (width = 0; std::iswdigit(*q); ++q) width = width * 10 + (*q - L'0');
      if (width == 0) width = -1;
    }
    if (*q == L'.') {
      ++q;
      if (*q == L'*') {
        precision = va_arg(ap, int);
        ++q;
      } else {
        for (precision = 0; std::iswdigit(*q); ++q) precision = precision * 10 + (*q - L'0');
      }
    }
    // Length: h, hh, l, ll, L, I64, I32, I, z, j, t.
    std::wstring length;
    if (q[0] == L'I' && q[1] == L'6' && q[2] == L'4') length = L"ll", q += 3;
    else if (q[0] == L'I' && q[1] == L'3' && q[2] == L'2') q += 3;
    else if (q[0] == L'I') length = L"ll", q += 1;
    else if (q[0] == L'h' && q[1] == L'h') length = L"hh", q += 2;
    else if (q[0] == L'l' && q[1] == L'l') length = L"ll", q += 2;
    else if (std::wcschr(L"hlLzjt", q[0]) && q[0]) length = std::wstring(1, q[0]), q += 1;
    wchar_t conv = *q;
    if (!conv) break;
    p = q;
    std::wstring spec = L"%" + flags + (width >= 0 ? std::to_wstring(width) : L"") +
                        (precision >= 0 ? L"." + std::to_wstring(precision) : L"");
    switch (conv) {
      case L'd':
      case L'i':
        if (length == L"ll" || length == L"j") out += FormatOne(spec + L"lld", va_arg(ap, long long));
        else if (length == L"l" || length == L"z" || length == L"t") out += FormatOne(spec + L"ld", va_arg(ap, long));
        else out += FormatOne(spec + length + L"d", va_arg(ap, int));
        break;
      case L'u':
      case L'x':
      case L'X':
      case L'o':
        if (length == L"ll" || length == L"j") out += FormatOne(spec + L"ll" + conv, va_arg(ap, unsigned long long));
        else if (length == L"l" || length == L"z" || length == L"t") out += FormatOne(spec + L"l" + conv, va_arg(ap, unsigned long));
        else out += FormatOne(spec + length + conv, va_arg(ap, unsigned int));
        break;
      case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A':
        if (length == L"L") out += FormatOne(spec + L"L" + conv, va_arg(ap, long double));
        else out += FormatOne(spec + conv, va_arg(ap, double));
        break;
      case L'p':
        out += FormatOne(spec + L"p", va_arg(ap, void*));
        break;
      case L'c':
      case L'C': {
        bool narrow = conv == L'C' ? length != L"l" : length == L"h";
        int c = va_arg(ap, int);
        std::wstring text = narrow ? win32::Utf8ToWide(std::string(1, static_cast<char>(c))) : std::wstring(1, static_cast<wchar_t>(c));
        out += Fit(text, flags, width, -1);
        break;
      }
      case L's':
      case L'S': {
        // In a wide format %s is wide and %S narrow; h and l force the width.
        bool narrow = conv == L'S' ? length != L"l" : length == L"h";
        std::wstring text;
        if (narrow) {
          const char* s = va_arg(ap, const char*);
          text = s ? win32::Utf8ToWide(s) : L"(null)";
        } else {
          const wchar_t* s = va_arg(ap, const wchar_t*);
          text = s ? s : L"(null)";
        }
        out += Fit(text, flags, width, precision);
        break;
      }
      case L'n':
        (void)va_arg(ap, void*);  // never written: a format must not store through arguments
        break;
      default:
        out += spec + length + conv;
        break;
    }
  }
  va_end(ap);
  return out;
}

}  // namespace mfc

CString::CString(const char* utf8) : m_text(utf8 ? win32::Utf8ToWide(utf8) : std::wstring()) {}

wchar_t* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
  return m_text.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
  m_text.resize(static_cast<size_t>(std::max(length, 0)));
  return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(std::wcslen(m_text.c_str()));
  m_text.resize(std::min(static_cast<size_t>(newLength), m_text.size()));
}

void CString::FormatV(const wchar_t* format, va_list args) { m_text = mfc::FormatWindowsV(format, args); }

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  m_text += mfc::FormatWindowsV(format, args);
  va_end(args);
}

int CString::Find(wchar_t c, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t at = m_text.find(c, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t at = m_text.find(sub, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t c) const {
  size_t at = m_text.rfind(c);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const { return CString(m_text.substr(0, static_cast<size_t>(std::clamp(count, 0, GetLength())))); }

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Replace(const wchar_t* from, const wchar_t* to) {
  if (!from || !*from) return 0;
  std::wstring f = from, t = to ? to : L"";
  int count = 0;
  for (size_t at = 0; (at = m_text.find(f, at)) != std::wstring::npos; at += t.size(), ++count) m_text.replace(at, f.size(), t);
  return count;
}

int CString::Replace(wchar_t from, wchar_t to) {
  int count = 0;
  for (wchar_t& c : m_text)
    if (c == from) c = to, ++count;
  return count;
}

int CString::Remove(wchar_t c) {
  size_t before = m_text.size();
  m_text.erase(std::remove(m_text.begin(), m_text.end(), c), m_text.end());
  return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, const wchar_t* text) {
  m_text.insert(static_cast<size_t>(std::clamp(index, 0, GetLength())), text ? text : L"");
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0) m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString& CString::MakeLower() {
  for (wchar_t& c : m_text) c = static_cast<wchar_t>(std::towlower(c));
  return *this;
}

CString& CString::MakeUpper() {
  for (wchar_t& c : m_text) c = static_cast<wchar_t>(std::towupper(c));
  return *this;
}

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

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(const wchar_t* chars) { return TrimRight(chars).TrimLeft(chars); }

CString CString::Tokenize(const wchar_t* delimiters, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  std::wstring d = delimiters ? delimiters : L"";
  size_t from = m_text.find_first_not_of(d, static_cast<size_t>(start));
  if (from == std::wstring::npos) {
    start = -1;
    return CString();
  }
  size_t to = m_text.find_first_of(d, from);
  if (to == std::wstring::npos) to = m_text.size();
  start = static_cast<int>(std::min(to + 1, m_text.size() + 1));
  return CString(m_text.substr(from, to - from));
}

int CString::CompareNoCase(const wchar_t* other) const {
  std::wstring a = m_text, b = other ? other : L"";
  for (wchar_t& c : a) c = static_cast<wchar_t>(std::towlower(c));
  for (wchar_t& c : b) c = static_cast<wchar_t>(std::towlower(c));
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}
