/*
 * Splits paths into folder and file-name parts, finds the running executable's path, folder and
 * product version, and clears a file's read-only attribute through the wide Win32 calls.
 * GetModuleDir and GetSelfFileVersion both start from GetModulePath, so when it fails they fail
 * too, with empty text.
 */
#include "PathUtil.h"

#include <vector>

#include "platform/win32.h"

std::wstring GetDirOfPath(const std::wstring& path) {
  std::wstring copy = path;
  // Separators are turned into "\" first, so the folder part always uses "\": a:/b/c.txt gives
  // a:\b.
  for (wchar_t& c : copy)
    if (c == L'/') c = L'\\';
  size_t last = copy.rfind(L'\\');
  if (last == std::wstring::npos) return std::wstring();
  return copy.substr(0, last);
}

std::wstring GetFileNameOfPath(const std::wstring& path) {
  size_t last = path.find_last_of(L"\\/");
  if (last == std::wstring::npos) return path;
  return path.substr(last + 1);
}

std::wstring GetModulePath() {
  // A fixed MAX_PATH buffer would cut a deep installation's path without notice; grow the
  // buffer until the whole path fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    // GetModuleFileNameW returns the full buffer size when it had to cut the path, so only a
    // shorter length proves the path fits; 260, 520, 1040 and so on are tried in turn.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring GetModuleDir() {
  // The system may report the module path with either separator here.
  std::wstring path = GetModulePath();
  size_t last = path.find_last_of(L"\\/");
  // With no separator the text comes back whole, so a failed GetModulePath gives empty text here
  // as well.
  if (last == std::wstring::npos) return path;
  return path.substr(0, last);
}

void ClearReadOnly(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return;
  // Only the read-only bit is taken off; every other attribute is written back as it was read.
  SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

std::wstring GetSelfFileVersion() {
  const std::wstring self = GetModulePath();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(self.c_str(), &handle);
  if (size == 0) return std::wstring();
  std::vector<unsigned char> block(size);  // released on every path
  if (!GetFileVersionInfoW(self.c_str(), handle, size, block.data())) return std::wstring();
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO))
    return std::wstring();
  // The product version fields are used, high word first: a dwProductVersionMS of 0x00020005 gives
  // "2.5" as the first two numbers.
  return win32::FormatW(L"%d.%d.%d.%d", HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                        HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
}
