#include "qdlgforge/pkdata/PkModuleDirectory.h"

#include <vector>

#include "platform/win32.h"

QString moduleDirectory() {
  // The path is read whole: a path cut at the buffer's end could name another folder, so the
  // buffer grows until the path fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length;
  for (;;) {
    length = GetModuleFileNameW(GetModuleHandleW(nullptr), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  std::wstring path(buffer.data(), length);
  size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos) path.resize(separator);
  return QString::fromStdWString(path);
}
