#include "ClientConfig.h"

#include <pugixml.hpp>

#include "platform/win32.h"

namespace {

// The value buffer holds 47 characters and the terminator; a longer value is cut.
constexpr DWORD kBinFileBufferSize = 48;

}  // namespace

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
  return exe + L"\\" + value;
}

std::wstring ReadInstanceMutexName() {
  std::wstring exe = GetExeDirectory();
  if (exe.empty()) return std::wstring();
  pugi::xml_document doc;
  if (!doc.load_file(win32::ToNativePath(exe + L"\\config\\app_cfg.xml").c_str())) return std::wstring();
  return win32::Utf8ToWide(doc.child("root").child("app").child("object_name").text().get());
}
