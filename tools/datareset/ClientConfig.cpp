#include "ClientConfig.h"

#include <pugixml.hpp>

#include "platform/win32.h"

namespace {

// The value buffer holds 47 characters and the terminator; a longer value is cut.
constexpr DWORD kBinFileBufferSize = 48;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Whether `relative` names something inside `folder`: not absolute, no ".." above the folder
// (read as written), and, when it exists, still inside once every link is followed.
bool StaysInside(const std::wstring& folder, const std::wstring& relative) {
  if (relative.empty() || IsSeparator(relative[0]) || relative.find(L':') != std::wstring::npos) return false;
  int depth = 0;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    const std::wstring part = relative.substr(start, end - start);
    if (part == L"..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != L".") {
      ++depth;
    }
    start = end + 1;
  }
  const std::wstring resolvedFolder = ResolvedPath(folder);
  if (resolvedFolder.empty()) return false;
  const std::wstring resolvedPath = ResolvedPath(folder + L"\\" + relative);
  if (resolvedPath.empty()) return true;  // nothing there
  const std::wstring inside = resolvedFolder + L"\\";
  return resolvedPath.compare(0, inside.size(), inside) == 0;
}

}  // namespace

std::wstring ResolvedPath(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::wstring();
  WCHAR final[MAX_PATH * 4] = {};
  const DWORD length = GetFinalPathNameByHandleW(file, final, MAX_PATH * 4, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  if (length == 0 || length >= MAX_PATH * 4) return std::wstring();
  std::wstring resolved(final, length);
  for (wchar_t& c : resolved)
    if (c == L'/') c = L'\\';
  return resolved;
}

std::wstring GetExeDirectory() {
  WCHAR path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A cut path names some other folder: every path below would point outside the
  // installation, so it counts as a failure.
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  if (!PathRemoveFileSpecW(path)) return std::wstring();
  return path;
}

std::wstring ReadClientBinPath() {
  std::wstring exe = GetExeDirectory();
  if (exe.empty()) return std::wstring();
  std::wstring ini = exe + L"\\config\\liveupdatecfg.ini";
  WCHAR value[kBinFileBufferSize] = {};
  GetPrivateProfileStringW(L"LIVEUPDATE_CFG", L"BIN_FILE", L"", value, kBinFileBufferSize, ini.c_str());
  if (!value[0]) return std::wstring();
  // The tool ends every process running this path and starts it: a value that leads out of
  // the installation ("..", an absolute path, a link) would name any program of the user's.
  if (!StaysInside(exe, value)) return std::wstring();
  return exe + L"\\" + value;
}

std::wstring ReadInstanceMutexName() {
  std::wstring exe = GetExeDirectory();
  if (exe.empty()) return std::wstring();
  pugi::xml_document doc;
  // pugixml opens the file by its native name.
  if (!doc.load_file(win32::ToNativePath(exe + L"\\config\\app_cfg.xml").c_str())) return std::wstring();
  return win32::Utf8ToWide(doc.child("root").child("app").child("object_name").text().get());
}
