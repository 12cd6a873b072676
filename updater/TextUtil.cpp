#include "TextUtil.h"

#include <cwctype>

#include <cstdio>
#include <cwchar>
#include <regex>
#include <vector>

#include "platform/win32.h"

namespace {

const std::wregex& Ipv6Literal() {
  // Built once (thread-safe static); matching against a const regex is safe from any thread.
  static const std::wregex expression(
      L"((([0-9a-fA-F]{1,4}:){7}[0-9a-fA-F]{1,4})|(([0-9a-fA-F]{1,4}:){1,7}:)|"
      L"(([0-9a-fA-F]{1,4}:){1,6}:[0-9a-fA-F]{1,4})|(([0-9a-fA-F]{1,4}:){1,5}(:[0-9a-fA-F]{1,4}){1,2})|"
      L"(([0-9a-fA-F]{1,4}:){1,4}(:[0-9a-fA-F]{1,4}){1,3})|(([0-9a-fA-F]{1,4}:){1,3}(:[0-9a-fA-F]{1,4}){1,4})|"
      L"(([0-9a-fA-F]{1,4}:){1,2}(:[0-9a-fA-F]{1,4}){1,5})|([0-9a-fA-F]{1,4}:(:[0-9a-fA-F]{1,4}){1,6})|"
      L"(:(:[0-9a-fA-F]{1,4}){1,7}))",
      std::regex_constants::ECMAScript);
  return expression;
}

}  // namespace

std::wstring BracketIPv6Host(const std::wstring& host) {
  if (host.empty()) return host;
  std::wstring bare = host;
  if (bare.front() == L'[') {
    bare.erase(0, 1);
    if (!bare.empty() && bare.back() == L']') bare.pop_back();
  }
  if (std::regex_match(bare, Ipv6Literal())) return L"[" + bare + L"]";
  return host;
}

bool Utf8ToWide(const std::string& utf8, std::wstring& out) {
  std::wstring decoded;
  if (!win32::TryUtf8ToWide(utf8, decoded)) return false;
  out.swap(decoded);
  return true;
}

std::wstring AnsiToWide(const char* ansi) {
  if (!ansi || !*ansi) return std::wstring();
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
  if (!failed) out.swap(content);
}

std::wstring TrimBlanks(const std::wstring& text) {
  size_t first = 0;
  while (first < text.size() && std::iswspace(text[first])) ++first;
  size_t last = text.size();
  while (last > first && std::iswspace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

namespace {

bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool HasControlCharacters(const std::wstring& text) {
  for (wchar_t c : text)
    if (IsControl(c)) return true;
  return false;
}

bool IsDecimalId(const std::wstring& text) {
  size_t i = !text.empty() && text[0] == L'-' ? 1 : 0;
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
      std::swprintf(hex, 8, L"\\x%02X", static_cast<unsigned>(c));
      escaped += hex;
    }
  }
  return escaped;
}

std::wstring CutForLog(const std::wstring& text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit) + L"...(" + std::to_wstring(text.size()) + L"字符)";
}
