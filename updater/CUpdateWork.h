// The update run, on the update worker thread: settle what an earlier run left behind, then
// passes of ask, list, choose, download, wait for the clients, stage, lock and install,
// rolling back a failed install (CUpdateWorkPass.cpp), with the network work of a pass
// (CUpdateWorkPermission.cpp, CUpdateWorkDownload.cpp).
//
// The run tells the update window everything through the notifications below. Their defaults
// send (status, skip button, forced restart) or post (progress, through COpFile::PostProgress)
// the window messages of UpdateMessages.h to the run's window, the one COpFile::Init was
// given; a window made anywhere thus hears all of it. The update window derives from this
// class; tests derive a recording work object and run the pass in their own process.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "CNet.h"
#include "COpFile.h"
#include "PacksHeader.h"
#include "UpdateTimings.h"

// What fetching the package list of a pass gave.
enum PackListFetch {
  PackListFetch_Cancelled,  // the forced list's download was abandoned: the pass ends
  PackListFetch_Failed,     // the normal list could not be downloaded
  PackListFetch_Forced,     // a valid forced list is in the list file
  PackListFetch_Normal,     // the normal list is in the list file
};

// Decides whether a silent pass announces force value 2; cleared by a hidden pass that found
// nothing to install.
extern std::atomic<bool> g_bAnnounceFirstPass;

class CUpdateWork {
 public:
  CUpdateWork() = default;
  virtual ~CUpdateWork() = default;
  CUpdateWork(const CUpdateWork&) = delete;
  CUpdateWork& operator=(const CUpdateWork&) = delete;

  // --- the run ---
  // One run: true when it ended in a settled state (nothing to do, installed, rolled back,
  // or left for the next start), false on a failure or an abandoned run. The installation
  // is m_strDir; COpFile::Init has read it.
  bool DoWork();
  // Between two passes of a silent run: waits the interval, watching the starting client.
  // stop: the run ends now (the client ended, or the window is shown).
  bool WaitForLoop(const std::wstring& baseMarker, bool& stop);
  // Settles the install record: rolls an interrupted install back, or removes the backups of
  // a complete one. rolledBack (in: whether a roll-back is to be reported) comes back true
  // when an interrupted install was rolled back just now.
  bool ProcessRcdFile(const std::wstring& recordPath, const std::wstring& folder, bool& rolledBack);
  // Returns once the installation's other client programs have ended.
  bool CheckAfterWaitUpdate();
  // Counts a run in the reset state; the third such run deletes the client's data folder.
  void ProcessClientFailRunCount(const std::wstring& folder);
  // Sets m_bNeedRepair from the client file list.
  void CheckIsNeedRepair();

  // --- the network work of a pass ---
  // Asks the update service whether and to what this installation may update, then fetches
  // the target's package list into listPath and compares its ids with the installed ones.
  // true with a target: update from the target; true with an empty target: the package
  // server comes from the configuration; false: no upgrade in this pass.
  bool RequestUpgrade(CNet& net, const std::wstring& serviceBase, std::wstring& target, const std::wstring& listPath);

  // The forced list under base and, when there is no valid one, the normal list, into
  // listPath. resolved receives the address the normal list was fetched from by the
  // name-resolution fallback (the packages then come from it too).
  PackListFetch FetchPacksList(CNet& net, const std::wstring& base, const std::wstring& listPath,
                               std::wstring& resolved);

  // One small file (a package list) into path, without resume. With fallback, an http host
  // name that does not resolve is looked up through the public resolver once and the file
  // fetched from the address found, which is returned in resolved.
  bool DowndloadPacksXml(CNet& net, const std::wstring& url, const std::wstring& path, std::wstring& resolved,
                         bool fallback);

  // The packages into folder, in order; archives receives the verified local archives. After
  // any transfer, records the version stamp and tells the client. true when every package
  // is present and verified.
  bool DowndloadZipFiles(CNet& net, const std::wstring& resolved, const std::wstring& base, const std::wstring& folder,
                         const std::vector<PackInfo>& packs, std::vector<std::wstring>& archives,
                         const std::wstring& stamp);

  // --- notifications to the window and the client ---
  virtual void SendUpdateStatus(const std::wstring& text);  // the status line (WM_UPDATE_STATUS)
  virtual void ShowSkipButton(bool show);                   // WM_UPDATE_SKIPBUTTON
  virtual void AnnounceForcedRestart(int force);            // WM_UPDATE_FORCERESTART
  virtual void PostMsgDownFinishFlag();                     // a new version is ready
  virtual void ShowMissingFilesDialog();                    // the installation lacks its base

  bool IsHiddenMode() const { return m_bHidden; }

  COpFile m_opFile;
  std::wstring m_strDir;               // the installation folder
  std::atomic<bool> m_bCancel{false};  // set by the window to abandon transfers
  bool m_bForceUpgrade = false;        // set by the permission request
  // The starting client: its process id while it runs (the window's watch clears it when the
  // client has ended), the id as the command line gave it, and its image path.
  std::atomic<int> m_nClientPid{0};
  std::atomic<int> m_nOrigClientPid{0};
  std::wstring m_strClientExePath;
  std::atomic<bool> m_bHidden{false};  // the window is the hidden silent-mode window
  std::atomic<bool> m_bNeedRepair{false};
  std::atomic<bool> m_bNoWriteRight{false};
  std::atomic<bool> m_bForceAnnounced{false};
  // The run's clock and waits, and the HTTP client's timeouts; tests replace them.
  UpdateTimings m_timings;
  NetTimeouts m_netTimeouts;

 private:
  // The fixed places of a run inside the installation.
  struct RunPaths {
    std::wstring updateDir, unzipDir, readyDir, proxyFile, baseMarker, listFile, recordFile;
  };
  // What one pass has learnt so far.
  struct PassState {
    std::wstring base;      // package server base address
    std::wstring resolved;  // address found by the list's name-resolution fallback
    bool forcedList = false;
    std::vector<PackInfo> packs;
    std::vector<std::wstring> archives;
    std::pair<long long, long long> online{0, 0}, installed{0, 0};
    std::wstring versionId;
  };
  // A pass either ends the run with a result or leaves the loop going on to the next pass.
  enum class PassEnd { NextPass, EndRun };
  bool SettlePreviousRun(const RunPaths& paths, int flag0, bool& endRun);
  PassEnd RunUpdatePass(CNet& net, const RunPaths& paths, int flag0, bool& result);
  bool IsPassPermitted(CNet& net, const RunPaths& paths, std::wstring& target);
  PassEnd FetchList(CNet& net, const RunPaths& paths, PassState& pass, bool& result);
  void RecordPassChoice(const PassState& pass, bool need);
  void AnnounceForcedUpdate(const PassState& pass);
  PassEnd Download(CNet& net, const RunPaths& paths, PassState& pass, int flag0, bool& result);
  void WaitForClientsToEnd();
  bool PassWriteTest();
  PassEnd StageAndInstall(const RunPaths& paths, const PassState& pass, int flag0, bool& result);
  bool LockClients(const RunPaths& paths);
  bool Install(const RunPaths& paths, int flag0, DWORD lockStart);
  void WriteFlagUnlessInstalling(int flag0, int value);
  void RecordFailedStep(int code, DWORD since);
  int ElapsedMs(DWORD since) const;
  void Status(const std::wstring& text);
  void StatusError(const std::wstring& text);
  // The status line shown and logged under `where`.
  void StatusAt(const char* where, const std::wstring& text, bool error = false);

  bool IsNewerThanInstalled(const PacksHeader& header, bool stable) const;
};
