// COpFile: the client lock. While files are replaced, each client executable X is moved
// aside to "X.forbid" and a copy of the updater takes its place, so that whoever starts a
// client starts the updater instead.
//
// Order of the lock, chosen so that X never goes missing and the real client is never the
// only copy under a name that a clean-up deletes:
//   "X.forbid" becomes a second name of the real client (a hard link; no ".oldbak" stage);
//   "X.update" becomes a second name of the updater (or a flushed copy across volumes);
//   X is replaced by "X.update" in one atomic rename.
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

// Windows compares paths without case, and either separator may appear in them.
bool SamePathNoCase(const std::wstring& a, const std::wstring& b)
{
  auto fold = [](wchar_t c) { return c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c)); };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](wchar_t x, wchar_t y) { return fold(x) == fold(y); });
}

// The updater's executable as it now stands in the folder. Once an install has replaced the
// running file, the system reports its old image as "<path> (deleted)".
std::wstring UpdaterImage()
{
  static const std::wstring kReplaced = L" (deleted)";
  std::wstring path = GetModulePath();
  if (path.size() > kReplaced.size() && path.compare(path.size() - kReplaced.size(), kReplaced.size(), kReplaced) == 0)
    path.resize(path.size() - kReplaced.size());
  return path;
}

// Whether exe holds a client of its own: present and not the updater's copy.
bool HoldsOwnClient(const std::wstring& exe)
{
  return PathExists(exe) && !SameFileContent(exe, UpdaterImage());
}

// Puts the real client back from "X.forbid" over the updater's copy at X.
bool RestoreFromForbid(const std::wstring& exe)
{
  const std::wstring forbid = exe + L".forbid";
  if (ReplaceFileAtomic(forbid, exe)) {
    // Both names of one file (interrupted right after ".forbid" was made): the rename
    // leaves them as they are, and X already is the real client.
    if (PathExists(forbid))
      DeleteFileForce(forbid);
    return true;
  }
  LogError(kTagEnable, L"移动文件失败:" + exe + L".forbid->" + exe + L",GetLastError=" + std::to_wstring(GetLastError()));
  return false;
}

// Ends the lock of one executable: when X holds a client of its own (the install brought
// one) the kept-aside old client is dropped, otherwise it is put back.
bool ReleaseForbid(const std::wstring& exe, bool replaced)
{
  const std::wstring forbid = exe + L".forbid";
  if (!PathExists(forbid))
    return true;
  if (replaced && HoldsOwnClient(exe)) {
    DeleteFileForce(forbid);
    return true;
  }
  return RestoreFromForbid(exe);
}

}  // namespace

std::wstring COpFile::GetClientExePath(const std::wstring& installDir)
{
  return m_strBinFile.empty() ? installDir : installDir + L"\\" + m_strBinFile;
}

std::wstring COpFile::GetTradeExePath(const std::wstring& installDir)
{
  return m_strTradeBinFile.empty() ? installDir : installDir + L"\\" + m_strTradeBinFile;
}

bool COpFile::ForbidClientExe(const std::wstring& installDir, const std::wstring& recordPath)
{
  if (m_bSessionEnding || installDir.empty() || m_strBinFile.empty())
    return false;
  const std::wstring self = GetModulePath();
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
  if (std::all_of(exes.begin(), exes.end(), [](const std::wstring& exe) { return PathExists(exe + L".forbid"); }))
    return true;

  std::vector<std::wstring> locked;
  auto undo = [&locked] {
    for (const std::wstring& exe : locked)
      RestoreFromForbid(exe);
    return false;
  };
  for (const std::wstring& exe : exes) {
    const std::wstring forbid = exe + L".forbid";
    const std::wstring update = exe + L".update";
    // A half-set lock of an earlier run: its ".forbid" already is the real client.
    if (!PathExists(forbid) && !MakeBackupName(exe, forbid)) {
      LogError(kTagForbid, L"复制文件失败:" + exe + L"->" + forbid);
      return undo();
    }
    DeleteFileForce(update);
    if (!MakeBackupName(self, update)) {
      LogError(kTagForbid, L"复制文件失败:" + self + L"->" + update);
      if (HoldsOwnClient(exe))
        DeleteFileForce(forbid);
      return undo();
    }
    if (m_bSessionEnding) {
      DeleteFileForce(update);
      if (HoldsOwnClient(exe))
        DeleteFileForce(forbid);
      return undo();
    }
    if (!ReplaceFileAtomic(update, exe)) {
      LogFile::GetInstance()->WriteLine(LOG_LEVEL_WARN, kTagForbid, L"删除文件失败:" + exe);
      DeleteFileForce(update);
      if (HoldsOwnClient(exe))
        DeleteFileForce(forbid);
      return undo();
    }
    locked.push_back(exe);
    LogInfo(kTagForbid, L"exe删除成功:" + exe);
  }

  if (!PathExists(recordPath)) {
    HANDLE record = CreateFileW(recordPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record == INVALID_HANDLE_VALUE) {
      LogError(kTagForbid, L"创建文件失败:" + recordPath);
      return undo();
    }
    FlushFileBuffers(record);
    CloseHandle(record);
  }
  return true;
}

bool COpFile::EnableClientExe(const std::wstring& installDir, bool clientReplaced)
{
  if (m_bSessionEnding || installDir.empty() || m_strBinFile.empty())
    return false;
  if (!ReleaseForbid(GetClientExePath(installDir), clientReplaced))
    return false;
  // A package that brings only the client executable leaves the trade client to be put
  // back: ReleaseForbid drops its ".forbid" only when the trade client is new as well.
  return m_bTradeOnly || ReleaseForbid(GetTradeExePath(installDir), clientReplaced);
}

bool COpFile::IsClientForbidden(const std::wstring& installDir)
{
  if (installDir.empty())
    return false;
  if (PathExists(GetClientExePath(installDir) + L".forbid"))
    return true;
  return !m_bTradeOnly && PathExists(GetTradeExePath(installDir) + L".forbid");
}

void COpFile::DeleteClientBackups(const std::wstring& installDir)
{
  if (installDir.empty() || m_strBinFile.empty() || (!m_bTradeOnly && m_strTradeBinFile.empty()))
    return;
  std::vector<std::wstring> exes{GetClientExePath(installDir)};
  if (!m_bTradeOnly)
    exes.push_back(GetTradeExePath(installDir));
  for (const std::wstring& exe : exes) {
    DeleteFileForce(exe + L".oldbak");
    DeleteFileForce(exe + L".update");
  }
}

void COpFile::DeleteForbidFiles(const std::wstring& installDir)
{
  if (installDir.empty() || m_strBinFile.empty() || (!m_bTradeOnly && m_strTradeBinFile.empty()))
    return;
  std::vector<std::wstring> exes{GetClientExePath(installDir)};
  if (!m_bTradeOnly)
    exes.push_back(GetTradeExePath(installDir));
  // While X is the updater's copy, "X.forbid" is the only real client: it goes back.
  for (const std::wstring& exe : exes)
    ReleaseForbid(exe, true);
}

void COpFile::DeleteClientLeftovers(const std::wstring& installDir)
{
  std::vector<std::wstring> exes{GetClientExePath(installDir)};
  if (!m_bTradeOnly)
    exes.push_back(GetTradeExePath(installDir));
  for (const std::wstring& exe : exes) {
    DeleteFileWithLog(exe + L".update");
    if (HoldsOwnClient(exe))
      DeleteFileWithLog(exe + L".forbid");
    else if (PathExists(exe + L".forbid"))
      RestoreFromForbid(exe);
    DeleteFileWithLog(exe + L".oldbak");
  }
}
