/*
 * Reads the installation's INI values through GetPrivateProfileStringW with one fixed-size buffer
 * per read. GetLastUser and GetInstallid first check that their file exists, log a missing file
 * and return empty text.
 */
#include "InstallConfig.h"

#include <cwchar>
#include <vector>

#include "FileSystemUtil.h"
#include "LogFile.h"
#include "platform/win32.h"

namespace {}  // namespace

std::wstring ReadIniValue(const std::wstring& iniPath, const std::wstring& section, const std::wstring& key) {
  std::vector<wchar_t> buffer(kIniValueChars, L'\0');
  DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(),
                                          static_cast<DWORD>(buffer.size()), iniPath.c_str());
  // The string is built from the returned length, so it holds exactly the characters copied.
  return std::wstring(buffer.data(), length);
}

std::wstring ReadLiveUpdateCfgValue(const std::wstring& iniPath, const std::wstring& key) {
  return ReadIniValue(iniPath, L"LIVEUPDATE_CFG", key);
}

std::wstring GetLastUser(const std::wstring& folder) {
  std::wstring path = folder + L"\\config\\user\\lastuser.ini";
  if (!PathExists(path)) {
    LogError("GetLastUser", L"lastuser.ini文件缺失");
    return std::wstring();
  }
  return ReadIniValue(path, L"config", L"name");
}

std::wstring GetInstallid(const std::wstring& folder) {
  std::wstring path = folder + L"\\USEROWNERID.ini";
  if (!PathExists(path)) {
    LogError("GetInstallid", L"USEROWNERID.ini文件缺失");
    return std::wstring();
  }
  std::wstring id = ReadIniValue(path, L"config", L"ownerId");
  std::wstring bare;
  // Every brace is dropped wherever it stands, so {AB-12} and AB-12 give the same id.
  for (wchar_t c : id)
    if (c != L'{' && c != L'}') bare += c;
  return bare;
}

long long TextToInt64(const std::wstring& text) {
  // Leading blanks, a sign and the digits that follow, as the C library reads a number.
  return std::wcstoll(text.c_str(), nullptr, 10);
}
