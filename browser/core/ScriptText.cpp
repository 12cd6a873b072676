/*
 * Builds the texts the window hands to the page and writes to its log. ScriptCall accepts a
 * function name only through IsDottedIdentifier and quotes its argument through
 * ScriptStringLiteral. UrlForLog and DialogText each shorten a text on their own.
 */
#include "ScriptText.h"

#include <string_view>

namespace kwcore {
namespace {

bool IsIdentifierStart(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L'$';
}

bool IsIdentifierPart(wchar_t c) { return IsIdentifierStart(c) || (c >= L'0' && c <= L'9'); }

}  // namespace

// atStart is true at the beginning and after each dot, so "", ".a", "a..b" and "a." all fail, the
// last through the final return. Only ASCII letters, digits, '_' and '$' count.
bool IsDottedIdentifier(const std::wstring& name) {
  bool atStart = true;
  for (wchar_t c : name) {
    if (c == L'.') {
      if (atStart) return false;
      atStart = true;
    } else if (atStart ? IsIdentifierStart(c) : IsIdentifierPart(c)) {
      atStart = false;
    } else {
      return false;
    }
  }
  return !atStart;
}

std::wstring ScriptStringLiteral(const std::wstring& text) {
  std::wstring out = L"'";
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\'': out += L"\\'"; break;
      case L'"': out += L"\\\""; break;
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      case 0x2028: out += L"\\u2028"; break;
      case 0x2029: out += L"\\u2029"; break;
      // Only a slash right after '<' is escaped, so "</script>" becomes "<\/script>" while "a/b"
      // stays as it is.
      case L'/': out += (i > 0 && text[i - 1] == L'<') ? L"\\/" : L"/"; break;
      default: out += c;
    }
  }
  return out + L"'";
}

std::wstring ScriptCall(const std::wstring& function, const std::wstring& argument) {
  if (!IsDottedIdentifier(function)) return std::wstring();
  return function + L"(" + ScriptStringLiteral(argument) + L");";
}

std::wstring UrlForLog(const std::wstring& url) {
  // Only the start is looked at: an address may be megabytes long.
  const std::wstring_view start = std::wstring_view(url).substr(0, kLoggedUrlLimit);
  const size_t query = start.find_first_of(L"?#");
  if (query != std::wstring_view::npos) return std::wstring(start.substr(0, query));
  return url.size() > kLoggedUrlLimit ? std::wstring(start) + L"…" : url;
}

std::wstring DialogText(const std::wstring& message) {
  return message.size() > kDialogTextLimit ? message.substr(0, kDialogTextLimit) + L"…" : message;
}

}  // namespace kwcore
