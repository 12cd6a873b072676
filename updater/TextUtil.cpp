/*
 * Helpers for text: brackets IPv6 hosts, converts between UTF-8, the ANSI code page and wide text,
 * makes GUID text, reads whole files, and checks or escapes text bound for INI files and logs.
 * BracketIPv6Host uses the two IPv6 checks above it. Each function works only on its arguments and
 * locals.
 */
#include "TextUtil.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/win32.h"

namespace {

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

// The number of colon-separated groups of 1 to 4 hex digits that make up `text` ("1:ab:0"
// gives 3, "" gives 0), or -1 when it is anything else (an empty or a longer group).
int CountHexGroups(const std::wstring& text) {
  if (text.empty()) return 0;
  int groups = 0;
  size_t digits = 0;
  for (wchar_t c : text) {
    if (c == L':') {
      if (digits == 0) return -1;
      ++groups;
      digits = 0;
    } else if (IsHexDigit(c) && digits < 4) {
      ++digits;
    } else {
      return -1;
    }
  }
  // Text ending in ":" leaves no digits in the last group and gives -1.
  return digits == 0 ? -1 : groups + 1;
}

// An IPv6 address in hex groups: eight groups, or fewer with one "::" standing for the
// rest, at least one group written ("::" alone is not one). No embedded IPv4 part, no zone.
// For example fe80::1, ::1 and 1:2:3:4:5:6:7:8 are; 1::2::3 and 1:2:3:4:5:6:7:8:9 are not.
bool IsIpv6Literal(const std::wstring& text) {
  const size_t gap = text.find(L"::");
  if (gap == std::wstring::npos) return CountHexGroups(text) == 8;
  const int before = CountHexGroups(text.substr(0, gap));
  const int after = CountHexGroups(text.substr(gap + 2));
  // The "::" stands for at least one group, so at most seven may be written. For fe80::1 the sides
  // count 1 and 1; for 1::2::3 the right side holds another "::" and counts -1.
  return before >= 0 && after >= 0 && before + after >= 1 && before + after <= 7;
}

}  // namespace

std::wstring BracketIPv6Host(const std::wstring& host) {
  if (host.empty()) return host;
  std::wstring bare = host;
  // A leading "[" is removed, and then a trailing "]" if there is one. [::1] and ::1 both give
  // [::1], while a host name or [abc comes back exactly as given.
  if (bare.front() == L'[') {
    bare.erase(0, 1);
    if (!bare.empty() && bare.back() == L']') bare.pop_back();
  }
  if (IsIpv6Literal(bare)) return L"[" + bare + L"]";
  return host;
}

bool Utf8ToWide(const std::string& utf8, std::wstring& out) {
  std::wstring decoded;
  // Decoding goes into a local string, so out changes only on success.
  if (!win32::TryUtf8ToWide(utf8, decoded)) return false;
  out.swap(decoded);
  return true;
}

std::wstring AnsiToWide(const char* ansi) {
  if (!ansi || !*ansi) return std::wstring();
  // With -1 as the length the count includes the terminating null, so the result is cut at that
  // null.
  int length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
  if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, buffer.data(), length) <= 0) return std::wstring();
  return std::wstring(buffer.data());
}

std::string WideToAnsiDup(const wchar_t* wide) {
  if (!wide || !*wide) return std::string();
  int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  if (WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer.data(), length, nullptr, nullptr) <= 0) return std::string();
  return std::string(buffer.data());
}

std::wstring NewGuidString() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) return std::wstring();
  wchar_t text[40];
  // The 40-character buffer holds the 36 characters and the null. Data3 is printed in lowercase
  // hex, while the other fields use uppercase.
  std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2), static_cast<unsigned>(guid.Data3),
                guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                guid.Data4[7]);
  return text;
}

void ReadFileToString(const std::wstring& path, std::string& out) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return;
  std::string content;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) content.append(chunk, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // A readable empty file leaves out empty; a file that cannot be opened or read leaves out
  // untouched.
  if (!failed) out.swap(content);
}

namespace {

// C0 controls below 0x20 and DEL count as control characters; characters from 0x80 upwards do not.
bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool HasControlCharacters(const std::wstring& text) {
  for (wchar_t c : text)
    if (IsControl(c)) return true;
  return false;
}

bool IsDecimalId(const std::wstring& text) {
  size_t i = !text.empty() && text[0] == L'-' ? 1 : 0;
  // Empty text passes, and "-" alone does not. "-12" and "0" pass, while "1a" fails in the loop.
  if (i == text.size()) return text.empty();
  for (; i < text.size(); ++i)
    if (text[i] < L'0' || text[i] > L'9') return false;
  return true;
}

std::wstring EscapeControlCharacters(const std::wstring& text) {
  std::wstring escaped;
  escaped.reserve(text.size());
  for (wchar_t c : text) {
    if (!IsControl(c)) {
      escaped += c;
    } else if (c == L'\r') {
      escaped += L"\\r";
    } else if (c == L'\n') {
      escaped += L"\\n";
    } else if (c == L'\t') {
      escaped += L"\\t";
    } else {
      wchar_t hex[8];
      // Other controls become four characters, so 0x1B gives \x1B, which fits the buffer of 8 with
      // its null.
      std::swprintf(hex, 8, L"\\x%02X", static_cast<unsigned>(c));
      escaped += hex;
    }
  }
  return escaped;
}

std::wstring CutForLog(const std::wstring& text, size_t limit) {
  if (text.size() <= limit) return text;
  // A 500-character text with limit 300 keeps its first 300 characters, followed by "...(500", the
  // marker and ")".
  return text.substr(0, limit) + L"...(" + std::to_wstring(text.size()) + L"字符)";
}
