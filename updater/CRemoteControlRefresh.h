// The background refresh of RemoteControlConfig.xml: once per updater start, the remote
// control file named by the user's request_http_url.view.txt is downloaded and replaces the
// local copy only when its version is greater.
#pragma once

#include <atomic>
#include <string>
#include <thread>

// True when both files are XML with the root "ROOT" and the new file's "version" attribute
// (text that is no number reads as 0) is greater than the current one's.
bool IsRemoteControlFileNewer(const std::wstring& newFile, const std::wstring& currentFile);

// One refresh, on the calling thread: download to RemoteControlConfig_tmp.xml and, when it is
// newer, put it in the place of RemoteControlConfig.xml in one atomic step, so that an
// interruption at any moment leaves the old file or the new one. *cancel stops the download.
void RefreshRemoteControlFile(const std::wstring& installDir, bool tradeOnly, const std::atomic<bool>* cancel);

// Runs the refresh on a thread of its own. The thread works on copies of what it is given
// and on this object's cancel flag; the destructor cancels and waits for it, so it never
// outlives what it reads.
class CRemoteControlRefresh {
 public:
  CRemoteControlRefresh() = default;
  ~CRemoteControlRefresh();
  CRemoteControlRefresh(const CRemoteControlRefresh&) = delete;
  CRemoteControlRefresh& operator=(const CRemoteControlRefresh&) = delete;

  // Starts the one refresh of this object; later calls do nothing.
  void Start(const std::wstring& installDir, bool tradeOnly);
  // Asks a running download to stop (the update window's cancel).
  void Cancel() { m_cancel = true; }

 private:
  std::atomic<bool> m_cancel{false};
  std::thread m_thread;
};
