/*
 * Starts the installation's client program, either the given executable name or the configured
 * BIN_FILE, from the installation folder, and logs whether it started.
 */
#include "COpFile.h"

#include "ClientProcess.h"
#include "LogFile.h"

bool COpFile::RunClientApp(const std::wstring& installDir, const std::wstring& exeName) {
  const char* where = "COpFile::RunClientApp";
  if (installDir.empty()) return false;
  const std::wstring path = installDir + L"\\" + (exeName.empty() ? m_strBinFile : exeName);
  if (!StartProgram(path, L"")) {
    LogError(where, L"启动客户端失败:" + path);
    return false;
  }
  LogInfo(where, L"成功启动客户端:" + path);
  return true;
}
