// The update window's work on the network, run on the update worker thread: the upgrade
// permission request, the package list downloads with their name-resolution fallback, and
// the package downloads with reuse, resume, one retry and the size and digest checks.
//
// The update window derives from this class, so these are the window's own operations; it
// overrides the three notifications to reach its controls and the client.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "COpFile.h"
#include "PacksHeader.h"

class CNet;

// What fetching the package list of a pass gave.
enum PackListFetch {
  PackListFetch_Cancelled,  // the forced list's download was abandoned: the pass ends
  PackListFetch_Failed,     // the normal list could not be downloaded
  PackListFetch_Forced,     // a valid forced list is in the list file
  PackListFetch_Normal,     // the normal list is in the list file
};

class CUpdateWork {
 public:
  CUpdateWork() = default;
  virtual ~CUpdateWork() = default;
  CUpdateWork(const CUpdateWork&) = delete;
  CUpdateWork& operator=(const CUpdateWork&) = delete;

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

  // Notifications to the window and the client; the update window overrides them.
  virtual void SendUpdateStatus(const std::wstring& text);  // the status line
  virtual void PostMsgDownFinishFlag();                      // a new version is ready
  virtual void ShowMissingFilesDialog();                     // the installation lacks its base

  COpFile m_opFile;
  std::atomic<bool> m_bCancel{false};  // set by the window to abandon transfers
  bool m_bForceUpgrade = false;        // set by the permission request

 private:
  bool IsNewerThanInstalled(const PacksHeader& header, bool stable) const;
  bool DownloadOnePackage(CNet& net, const std::wstring& resolved, const std::wstring& base,
                          const std::wstring& folder, const PackInfo& pack, bool& resume, std::wstring& local);
};
