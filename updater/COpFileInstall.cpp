// COpFile: the install (staged files moved into the installation under the install record),
// the recovery from the record, and the settling of an interrupted install at start-up.
//
// Order of one file's install, chosen so that a kill between any two steps is recoverable:
//   1. a stale "<file>.oldbak" of an earlier install is removed (before the record names
//      the file, so recovery never restores an older backup);
//   2. the record line is written and forced to disk;
//   3. "<file>.oldbak" becomes a second name of the installed content (the file stays);
//   4. the staged file replaces the installed one by one atomic rename.
// Recovery puts "<file>.oldbak" back by one atomic rename, so no installed file is ever
// missing, neither during the install nor during the roll-back. The one exception is a
// running program's image (the updater's own executable), which, as on Windows, can be
// renamed but not replaced: it is renamed to "<file>.newbak" first, and a copy that cannot
// be deleted while it runs is parked in the "bak" folder, which the next start clears.
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "COpFile.h"
#include "FileSystemUtil.h"
#include "InstallConfig.h"
#include "InstallRecord.h"
#include "LogFile.h"
#include "PathUtil.h"
#include "platform/win32.h"

namespace {

constexpr char kTagInstall[] = "COpFile::UpdateReadyToReal";
constexpr char kTagRecover[] = "COpFile::RecoverByRcd";
constexpr char kTagSettle[] = "COpFile::SettleInterruptedInstall";

// Appends bytes to the record and forces them to disk: the line must be there before the
// file it names is touched.
bool AppendDurably(HANDLE record, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(record, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(record);
}

// Files of the staging folder in install order, with the updater's own executable next to
// last and the client executable last. While the updater's running image is swapped (two
// renames, as a running image cannot be replaced) its name is briefly free; the client's
// name then still holds the updater's copy of the lock, so starting the client starts an
// updater that settles the install.
std::vector<std::wstring> InstallOrder(std::vector<std::wstring> files, const std::wstring& clientStaged,
                                       const std::wstring& selfStaged) {
  std::wstring client, self;
  auto takeOut = [&files](const std::wstring& name, std::wstring& taken) {
    auto it =
        std::find_if(files.begin(), files.end(), [&name](const std::wstring& f) { return SamePathNoCase(f, name); });
    if (it != files.end()) {
      taken = *it;
      files.erase(it);
    }
  };
  takeOut(clientStaged, client);
  takeOut(selfStaged, self);
  if (!self.empty()) files.push_back(self);
  if (!client.empty()) files.push_back(client);
  return files;
}

bool ReadWholeRecord(const std::wstring& path, std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return ok;
}

}  // namespace

bool COpFile::UpdateReadyToReal(const std::wstring& readyDir, const std::wstring& installDir,
                                const std::wstring& recordPath) {
  if (m_bSessionEnding) return false;
  PostProgress(0);
  if (readyDir.empty() || installDir.empty() || recordPath.empty()) return false;
  HANDLE record =
      CreateFileW(recordPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (record == INVALID_HANDLE_VALUE) {
    LogError(kTagInstall, L"创建文件失败:" + recordPath);
    return false;
  }
  auto fail = [record] {
    CloseHandle(record);
    return false;
  };

  std::vector<std::wstring> folders;
  ListSubFolders(readyDir, folders);
  for (const std::wstring& folder : folders) {
    const std::wstring real = installDir + folder.substr(readyDir.size());
    if (!CreateDirectoryTree(real)) {
      LogError(kTagInstall, L"创建目录失败:" + real);
      return fail();
    }
  }

  std::vector<std::wstring> staged;
  ListFiles(readyDir, staged);
  const std::wstring clientStaged = readyDir + L"\\" + m_strBinFile;
  staged = InstallOrder(staged, clientStaged, readyDir + L"\\" + GetFileNameOfPath(GetModulePath()));
  const bool clientReplaced =
      !m_strBinFile.empty() &&
      std::any_of(staged.begin(), staged.end(), [&](const std::wstring& f) { return SamePathNoCase(f, clientStaged); });

  const std::wstring bakDir = installDir + L"\\bak";
  std::vector<std::wstring> backups;
  for (size_t i = 0; i < staged.size(); ++i) {
    if (m_bSessionEnding) return fail();
    const std::wstring rel = staged[i].substr(readyDir.size());
    const std::wstring real = installDir + rel;
    const std::wstring oldbak = real + L".oldbak";
    if (!DeleteOrPark(oldbak, bakDir)) {
      LogError(kTagInstall, L"删除文件失败:" + oldbak);
      return fail();
    }
    const bool existed = PathExists(real);
    const std::string line = FormatRcdLine(existed, real);
    if (line.empty()) {
      LogError(kTagInstall, L"路径无法写入记录文件:" + real);
      return fail();
    }
    if (!AppendDurably(record, line)) {
      LogError(kTagInstall, L"写入记录文件失败:" + recordPath);
      return fail();
    }
    // Channel files are the installation's own; only the part below the installation
    // folder is looked at, so an installation folder named so still installs.
    if (rel.find(L"channel") != std::wstring::npos) {
      LogInfo(kTagInstall, L"过滤掉渠道文件:" + real);
      continue;
    }
    if (existed) {
      backups.push_back(oldbak);
      if (!MakeBackupName(real, oldbak)) {
        LogError(kTagInstall, L"备份文件失败:" + real + L"->" + oldbak);
        return fail();
      }
    }
    if (!PutInPlace(staged[i], real, real + L".newbak", bakDir)) {
      LogError(kTagInstall,
               L"移动文件失败:" + staged[i] + L"->" + real + L",GetLastError=" + std::to_wstring(GetLastError()));
      return fail();
    }
    PostProgress(static_cast<int>(70 * i / staged.size()));
  }
  if (m_bSessionEnding) return fail();
  if (!AppendDurably(record, "end|\r\n")) {
    LogError(kTagInstall, L"写入记录文件失败:" + recordPath);
    return fail();
  }
  if (!EnableClientExe(installDir, clientReplaced)) return fail();

  CreateDirectoryW(bakDir.c_str(), nullptr);
  for (size_t j = 0; j < backups.size(); ++j) {
    DeleteOrPark(backups[j], bakDir);
    PostProgress(static_cast<int>(30 * j / backups.size() + 70));
  }
  PostProgress(100);
  CloseHandle(record);
  return true;
}

bool COpFile::RecoverByRcd(const std::wstring& recordPath, const std::wstring& clientExePath, bool& clientExeRecorded) {
  if (m_bSessionEnding) return false;
  clientExeRecorded = false;
  PostProgress(0);
  std::string bytes;
  if (recordPath.empty() || !ReadWholeRecord(recordPath, bytes)) return false;
  bool complete = false;
  const std::vector<RcdEntry> entries = ParseRcd(bytes, complete);
  // The record lies in installation folder\update.
  const std::wstring bakDir = GetDirOfPath(GetDirOfPath(recordPath)) + L"\\bak";
  if (entries.empty()) {
    PostProgress(100);
    return true;
  }
  // Undone in reverse install order: the client's name holds the updater's copy again
  // before the updater's own executable is swapped back.
  for (size_t k = 0; k < entries.size(); ++k) {
    if (m_bSessionEnding) return false;
    const RcdEntry& entry = entries[entries.size() - 1 - k];
    const std::wstring& path = entry.path;
    if (!clientExeRecorded && SamePathNoCase(path, clientExePath)) clientExeRecorded = true;
    const std::wstring oldbak = path + L".oldbak";
    const std::wstring newbak = path + L".newbak";
    if (complete) {
      DeleteOrPark(newbak, bakDir);
      DeleteOrPark(oldbak, bakDir);
    } else if (!entry.existed) {
      DeleteOrPark(path, bakDir);
    } else if (PathExists(oldbak)) {
      if (!PutInPlace(oldbak, path, newbak, bakDir)) {
        LogError(kTagRecover,
                 L"恢复文件失败:" + oldbak + L"->" + path + L",GetLastError=" + std::to_wstring(GetLastError()));
        return false;
      }
      DeleteOrPark(newbak, bakDir);
    } else {
      // Interrupted while a running image was being swapped: its old content went aside.
      if (!PathExists(path) && PathExists(newbak) && !::MoveFileW(newbak.c_str(), path.c_str())) return false;
      DeleteOrPark(newbak, bakDir);
    }
    PostProgress(static_cast<int>(100 * k / entries.size()));
  }
  PostProgress(100);
  return true;
}

bool COpFile::SettleInterruptedInstall(const std::wstring& installDir) {
  if (installDir.empty()) return false;
  const std::wstring config = installDir + L"\\config\\liveupdatecfg.ini";
  auto readClients = [&] {
    m_strBinFile = ReadLiveUpdateCfgValue(config, L"BIN_FILE");
    m_strTradeBinFile = ReadLiveUpdateCfgValue(config, L"TRADE_BIN_FILE");
    m_bTradeOnly = m_strTradeBinFile.empty();
  };
  if (m_strBinFile.empty()) readClients();
  const std::wstring recordPath = installDir + L"\\update\\ferrowin.rcd";
  if (PathExists(recordPath)) {
    const bool complete = IsRcdComplete(recordPath);
    LogInfo(kTagSettle, complete ? L"删除备份文件..." : L"恢复原文件...");
    bool clientRecorded = false;
    if (!RecoverByRcd(recordPath, GetClientExePath(installDir), clientRecorded)) {
      LogError(kTagSettle, complete ? L"删除备份文件失败！" : L"恢复原文件失败！");
      return false;
    }
    // The configuration itself may have just been put back.
    readClients();
    if (!EnableClientExe(installDir, complete && clientRecorded)) {
      LogError(kTagSettle, L"启用客户端文件失败！");
      return false;
    }
    if (!DeleteFileForce(recordPath)) {
      LogError(kTagSettle, L"删除文件失败:" + recordPath);
      return false;
    }
    LogInfo(kTagSettle, complete ? L"删除备份文件成功。" : L"恢复原文件成功。");
  } else if (IsClientForbidden(installDir) && !EnableClientExe(installDir, false)) {
    // Interrupted while the lock was being set, before the install began.
    LogError(kTagSettle, L"启用客户端文件失败！");
    return false;
  }
  DeleteClientBackups(installDir);
  return true;
}
