#include "DownloadFileName.h"

#include <cwchar>
#include <cwctype>

namespace kwcore {

namespace {

bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters that show nothing or turn the text around: zero-width spaces, joiners and marks,
// the embeddings, overrides and isolates of bidirectional text, the Arabic letter mark, the
// byte-order mark. "report\u202Efdp.exe" would show as "reportexe.pdf".
bool IsInvisibleFormat(wchar_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0x061C ||
         c == 0xFEFF;
}

bool IsForbiddenOnWindows(wchar_t c) { return std::wcschr(L"<>:\"|?*", c) != nullptr; }

bool IsTrimmed(wchar_t c) { return c == L'.' || std::iswspace(static_cast<wint_t>(c)); }

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// Device names hold with any extension ("con.txt" is CON); the shell's own files by full name.
bool IsReservedOnWindows(const std::wstring& name) {
  const std::wstring lower = Lower(name);
  const std::wstring base = lower.substr(0, lower.find(L'.'));
  for (const wchar_t* device : {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$", L"clock$"})
    if (base == device) return true;
  if (base.size() == 4 && (base.compare(0, 3, L"com") == 0 || base.compare(0, 3, L"lpt") == 0) && base[3] >= L'1' &&
      base[3] <= L'9')
    return true;
  return lower == L"desktop.ini" || lower == L"thumbs.db";
}

}  // namespace

std::wstring SafeDownloadName(const std::wstring& suggested) {
  const size_t slash = suggested.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? suggested : suggested.substr(slash + 1);
  for (wchar_t& c : name)
    if (IsControl(c) || IsInvisibleFormat(c) || IsForbiddenOnWindows(c)) c = L'_';
  size_t first = 0, end = name.size();
  while (first < end && IsTrimmed(name[first])) ++first;
  while (end > first && IsTrimmed(name[end - 1])) --end;
  name = name.substr(first, end - first);
  if (name.empty()) return kDefaultDownloadName;
  if (IsReservedOnWindows(name)) name.insert(0, 1, L'_');
  return name;
}

}  // namespace kwcore
