// COpFile: the client lock. While files are replaced, each client executable X is moved
// aside to "X.forbid" and a copy of the updater takes its place, so that whoever starts a
// client starts the updater instead.
//
// Order of the lock, chosen so that X never goes missing and the real client is never the
// only copy under a name that a clean-up deletes:
//   "X.forbid" becomes a second name of the real client (a hard link; no ".oldbak" stage);
//   a flushed copy of the updater is made in the update folder;
//   X is replaced by that copy in one atomic rename.
// The undo puts "X.forbid" back over X in one atomic rename. A ".forbid" file is dropped
// only when X holds a client of its own, never while X is the updater's copy.
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "COpFile.h"
#include "FileSystemUtil.h"
#include "LogFile.h"
#include "PathUtil.h"
#include "platform/win32.h"

namespace {

constexpr char kTagForbid[] = "COpFile::ForbidClientExe";
constexpr char kTagEnable[] = "COpFile::EnableClientExe";

// The updater's executable as it now stands in the folder. Once an install has replaced the
// running file, the system reports its old image as "<path> (deleted)".
std::wstring UpdaterImage() {
  static const std::wstring kReplaced = L" (deleted)";
  std::wstring path = GetModulePath();
  if (path.size() > kReplaced.size() && path.compare(path.size() - kReplaced.size(), kReplaced.size(), kReplaced) == 0)
    path.resize(path.size() - kReplaced.size());
  return path;
}

// Whether exe holds a client of its own: present and not the updater's copy.
bool HoldsOwnClient(const std::wstring& exe) { return PathExists(exe) && !SameFileContent(exe, UpdaterImage()); }

// Puts the real client back from "X.forbid" over the updater's copy at X; a copy that was
// started meanwhile is renamed to "X.update" first, as a running image cannot be replaced.
bool RestoreFromForbid(const std::wstring& exe, const std::wstring& bakDir) {
  if (PutInPlace(exe + L".forbid", exe, exe + L".update", bakDir)) return true;
  LogError(kTagEnable,
           L"移动文件失败:" + exe + L".forbid->" + exe + L",GetLastError=" + std::to_wstring(GetLastError()));
  return false;
}

// Ends the lock of one executable: when X holds a client of its own (the install brought
// one) the kept-aside old client is dropped, otherwise it is put back.
bool ReleaseForbid(const std::wstring& exe, bool replaced, const std::wstring& bakDir) {
  const std::wstring forbid = exe + L".forbid";
  if (!PathExists(forbid)) return true;
  if (replaced && HoldsOwnClient(exe)) return DeleteOrPark(forbid, bakDir);
  return RestoreFromForbid(exe, bakDir);
}

}  // namespace

std::wstring COpFile::GetClientExePath(const std::wstring& installDir) {
  return m_strBinFile.empty() ? installDir : installDir + L"\\" + m_strBinFile;
}

std::wstring COpFile::GetTradeExePath(const std::wstring& installDir) {
  return m_strTradeBinFile.empty() ? installDir : installDir + L"\\" + m_strTradeBinFile;
}

bool COpFile::ForbidClientExe(const std::wstring& installDir, const std::wstring& recordPath) {
  if (m_bSessionEnding || installDir.empty() || m_strBinFile.empty()) return false;
  const std::wstring self = UpdaterImage();
  std::vector<std::wstring> exes{GetClientExePath(installDir)};
  if (!PathExists(exes[0])) {
    LogError(kTagForbid, L"客户端文件不存在:" + exes[0]);
    return false;
  }
  if (!m_bTradeOnly) {
    exes.push_back(GetTradeExePath(installDir));
    if (!PathExists(exes[1])) {
      LogError(kTagForbid, L"交易客户端文件不存在:" + exes[1]);
      return false;
    }
  }
  if (std::any_of(exes.begin(), exes.end(), [&](const std::wstring& exe) { return SamePathNoCase(exe, self); }))
    return true;
  // In force: the real client aside and the updater's copy at its name. A ".forbid" beside
  // a client of its own is a stale leftover and is made afresh below.
  if (std::all_of(exes.begin(), exes.end(),
                  [](const std::wstring& exe) { return PathExists(exe + L".forbid") && !HoldsOwnClient(exe); }))
    return true;

  const std::wstring bakDir = installDir + L"\\bak";
  std::vector<std::wstring> locked;
  auto undo = [&locked, &bakDir] {
    for (const std::wstring& exe : locked) RestoreFromForbid(exe, bakDir);
    return false;
  };
  // The updater's copy is made in the update folder: a copy cut short there is cleared with
  // that folder and never lies beside the client.
  const std::wstring updateDir = GetDirOfPath(recordPath);
  for (const std::wstring& exe : exes) {
    const std::wstring forbid = exe + L".forbid";
    const std::wstring update = updateDir + L"\\" + GetFileNameOfPath(exe) + L".update";
    auto dropForbid = [&] {
      if (HoldsOwnClient(exe)) DeleteFileForce(forbid);
    };
    // A half-set lock of an earlier run keeps its ".forbid", the real client.
    if (PathExists(forbid) && HoldsOwnClient(exe)) DeleteOrPark(forbid, bakDir);
    if (!PathExists(forbid) && !MakeBackupName(exe, forbid)) {
      LogError(kTagForbid, L"复制文件失败:" + exe + L"->" + forbid);
      return undo();
    }
    if (!CreateDirectoryTree(updateDir) || !CopyFileW(self, update, false, true)) {
      LogError(kTagForbid, L"复制文件失败:" + self + L"->" + update);
      dropForbid();
      return undo();
    }
    if (m_bSessionEnding) {
      DeleteFileForce(update);
      dropForbid();
      return undo();
    }
    // A client that still runs cannot be replaced: the lock fails and is tried again.
    if (!ReplaceFileAtomic(update, exe)) {
      LogFile::GetInstance()->WriteLine(LOG_LEVEL_WARN, kTagForbid, L"删除文件失败:" + exe);
      DeleteFileForce(update);
      dropForbid();
      return undo();
    }
    locked.push_back(exe);
    LogInfo(kTagForbid, L"exe删除成功:" + exe);
  }

  if (!PathExists(recordPath)) {
    HANDLE record =
        CreateFileW(recordPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record == INVALID_HANDLE_VALUE) {
      LogError(kTagForbid, L"创建文件失败:" + recordPath);
      return undo();
    }
    FlushFileBuffers(record);
    CloseHandle(record);
  }
  return true;
}

bool COpFile::EnableClientExe(const std::wstring& installDir, bool clientReplaced) {
  if (m_bSessionEnding || installDir.empty() || m_strBinFile.empty()) return false;
  const std::wstring bakDir = installDir + L"\\bak";
  if (!ReleaseForbid(GetClientExePath(installDir), clientReplaced, bakDir)) return false;
  // A package that brings only the client executable leaves the trade client to be put
  // back: ReleaseForbid drops its ".forbid" only when the trade client is new as well.
  return m_bTradeOnly || ReleaseForbid(GetTradeExePath(installDir), clientReplaced, bakDir);
}

bool COpFile::IsClientForbidden(const std::wstring& installDir) {
  if (installDir.empty()) return false;
  if (PathExists(GetClientExePath(installDir) + L".forbid")) return true;
  return !m_bTradeOnly && PathExists(GetTradeExePath(installDir) + L".forbid");
}

void COpFile::DeleteClientBackups(const std::wstring& installDir) {
  if (installDir.empty() || m_strBinFile.empty() || (!m_bTradeOnly && m_strTradeBinFile.empty())) return;
  std::vector<std::wstring> exes{GetClientExePath(installDir)};
  if (!m_bTradeOnly) exes.push_back(GetTradeExePath(installDir));
  for (const std::wstring& exe : exes) {
    DeleteFileForce(exe + L".oldbak");
    DeleteFileForce(exe + L".update");
  }
}

void COpFile::DeleteForbidFiles(const std::wstring& installDir) {
  if (installDir.empty() || m_strBinFile.empty() || (!m_bTradeOnly && m_strTradeBinFile.empty())) return;
  std::vector<std::wstring> exes{GetClientExePath(installDir)};
  if (!m_bTradeOnly) exes.push_back(GetTradeExePath(installDir));
  // While X is the updater's copy, "X.forbid" is the only real client: it goes back.
  for (const std::wstring& exe : exes) ReleaseForbid(exe, true, installDir + L"\\bak");
}

void COpFile::DeleteClientLeftovers(const std::wstring& installDir) {
  std::vector<std::wstring> exes{GetClientExePath(installDir)};
  if (!m_bTradeOnly) exes.push_back(GetTradeExePath(installDir));
  for (const std::wstring& exe : exes) {
    DeleteFileWithLog(exe + L".update");
    if (HoldsOwnClient(exe)) DeleteFileWithLog(exe + L".forbid");
    else if (PathExists(exe + L".forbid")) RestoreFromForbid(exe, installDir + L"\\bak");
    DeleteFileWithLog(exe + L".oldbak");
  }
}
