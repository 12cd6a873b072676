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

size_t Utf8Bytes(wchar_t c) {
  const auto code = static_cast<unsigned long>(c);
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

size_t Utf8Bytes(const std::wstring& text) {
  size_t bytes = 0;
  for (wchar_t c : text) bytes += Utf8Bytes(c);
  return bytes;
}

// The name cut to kMaxDownloadNameBytes at a whole character, its extension kept (unless it
// would leave less than kShortestCutStem characters of the rest).
std::wstring Fitting(const std::wstring& name) {
  if (Utf8Bytes(name) <= kMaxDownloadNameBytes) return name;
  const size_t dot = name.rfind(L'.');
  std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
  if (Utf8Bytes(extension) + kShortestCutStem > kMaxDownloadNameBytes) extension.clear();
  std::wstring stem = name.substr(0, name.size() - extension.size());
  size_t bytes = Utf8Bytes(extension), kept = 0;
  while (kept < stem.size() && bytes + Utf8Bytes(stem[kept]) <= kMaxDownloadNameBytes) {
    bytes += Utf8Bytes(stem[kept]);
    ++kept;
  }
  stem.resize(kept);
  // The name must not end in a blank or a dot now either.
  if (extension.empty())
    while (!stem.empty() && IsTrimmed(stem.back())) stem.pop_back();
  return stem + extension;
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
  return Fitting(name);
}

}  // namespace kwcore
