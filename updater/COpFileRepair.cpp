// COpFile: the client file list check (orb7_filelist.lst), which tells a damaged installation.
#include <vector>

#include "COpFile.h"
#include "installation/ClientFileList.h"
#include "FileSystemUtil.h"
#include "LogFile.h"

bool COpFile::IsNeedRepair(const std::wstring& installDir) {
  const char* where = "COpFile::IsNeedRepair";
  std::wstring listPath = installDir + L"\\orb7_filelist.lst";
  std::vector<std::wstring> paths;
  if (!ReadClientFileList(listPath, paths)) {
    LogError(where, L"客户端缺少文件:" + listPath);
    return true;
  }

  // Listed paths are relative to the folder that holds the list: the installation folder.
  for (const std::wstring& path : paths) {
    std::wstring full = installDir + L"\\" + path;
    if (!PathExists(full)) {
      LogError(where, L"客户端缺少文件:" + full);
      return true;
    }
  }
  return false;
}
