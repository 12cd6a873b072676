/*
 * Fetches the remote control XML into a temporary file beside the live one, compares the version
 * attributes of their ROOT elements, and moves the temporary file into place only when it is
 * newer; in every other outcome the temporary file is deleted. RefreshRemoteControlFile does this
 * on the calling thread. CRemoteControlRefresh runs it once on a thread of its own that shares
 * only m_cancel with the object.
 */
#include "CRemoteControlRefresh.h"

#include <pugixml.hpp>

#include "CNet.h"
#include "COpFile.h"
#include "FileSystemUtil.h"
#include "LogFile.h"
#include "platform/win32.h"

namespace {

const char kWhere[] = "CUpdateDlg::DownloadSomeFilesThreadFunc";

// False when the file does not parse or has no ROOT element. A missing or non-numeric version
// attribute reads as 0.
bool ReadRootVersion(const std::wstring& path, long long& version) {
  pugi::xml_document document;
  // pugixml opens the file by its native name.
  if (!document.load_file(win32::ToNativePath(path).c_str())) return false;
  const pugi::xml_node root = document.child("ROOT");
  if (!root) return false;
  version = root.attribute("version").as_llong(0);
  return true;
}

void DeleteWithLog(const std::wstring& path) {
  // A file that is already gone is not an error; only other failures are logged.
  if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) LogError(kWhere, L"删除文件失败:" + path);
}

}  // namespace

bool IsRemoteControlFileNewer(const std::wstring& newFile, const std::wstring& currentFile) {
  long long newVersion = 0, currentVersion = 0;
  // If either file is unreadable the result is false, so nothing replaces a missing current file.
  // For example, versions 5 and 4 give true, while 4 and 4 give false.
  return ReadRootVersion(newFile, newVersion) && ReadRootVersion(currentFile, currentVersion) &&
         newVersion > currentVersion;
}

void RefreshRemoteControlFile(const std::wstring& installDir, bool tradeOnly, const std::atomic<bool>* cancel) {
  COpFile settings;
  settings.m_strInstallDir = installDir;
  settings.m_bTradeOnly = tradeOnly;
  std::wstring url;
  settings.GetConfigSwitchUrl(tradeOnly, url);
  if (url.empty()) {
    LogInfo(kWhere, L"RemoteControlConfig.xml url获取失败");
    return;
  }
  const std::wstring dir = installDir + (tradeOnly ? L"\\tradeConfig" : L"\\config");
  const std::wstring tmp = dir + L"\\RemoteControlConfig_tmp.xml";
  const std::wstring current = dir + L"\\RemoteControlConfig.xml";

  CNet net;
  LogInfo(kWhere, L"下载远程开关文件:" + url);
  bool resume = false;
  if (!net.Download(url, L"", tmp, nullptr, 0, resume, cancel, CNet::SmallFile())) {
    LogInfo(kWhere, L"行情RemoteControlConfig.xml下载失败");
    return;
  }
  if (IsRemoteControlFileNewer(tmp, current)) {
    LogInfo(kWhere, L"替换RemoteControlConfig.xml");
    // Readers and a crash see the old file or the whole new one, never none.
    if (!ReplaceFileAtomic(tmp, current)) {
      LogError(kWhere, L"替换RemoteControlConfig.xml失败:" + current);
      // The live file is untouched after a failed replace, so only the temporary copy is removed.
      DeleteWithLog(tmp);
    }
  } else {
    LogInfo(kWhere, L"RemoteControlConfig.xml本地版本已经最新.");
    DeleteWithLog(tmp);
  }
}

CRemoteControlRefresh::~CRemoteControlRefresh() {
  // The flag is set before joining so that a running download can stop early instead of finishing
  // first.
  m_cancel = true;
  if (m_thread.joinable()) m_thread.join();
}

void CRemoteControlRefresh::Start(const std::wstring& installDir, bool tradeOnly) {
  // A joinable thread, even one that has finished, makes every later call return, so each object
  // refreshes once.
  if (m_thread.joinable()) return;
  // installDir and tradeOnly are captured by value, and this is captured only for m_cancel. The
  // destructor joins, so the object outlives the thread.
  m_thread = std::thread([this, installDir, tradeOnly] { RefreshRemoteControlFile(installDir, tradeOnly, &m_cancel); });
}
