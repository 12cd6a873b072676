// COpFile: staging (every package unpacked in turn into the staging folder, deltas applied
// to the newest version of their file) and the file operations that staging, install and
// the client lock share.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "COpFile.h"
#include "CZipReader.h"
#include "FileSystemUtil.h"
#include "InstallConfig.h"
#include "LogFile.h"
#include "PathUtil.h"
#include "VcdiffStream.h"
#include "platform/win32.h"

namespace {

constexpr char kTagUpdateToReadyDir[] = "COpFile::UpdateToReadyDir";
constexpr char kTagUnzipPackage[] = "COpFile::UnzipPackage";
const std::wstring kDeltaEnding = L".delta";

bool HasDeltaEnding(const std::wstring& path) {
  return path.size() >= kDeltaEnding.size() &&
         path.compare(path.size() - kDeltaEnding.size(), kDeltaEnding.size(), kDeltaEnding) == 0;
}

FILE* OpenStream(const std::wstring& path, const wchar_t* mode) { return _wfopen(path.c_str(), mode); }

// The part of path below folder, starting with its separator.
std::wstring RelativeTo(const std::wstring& path, const std::wstring& folder) { return path.substr(folder.size()); }

// Applies delta to base into merge; true only when all three files opened, the driver
// decoded the whole delta and the output reached the disk.
bool ApplyDelta(const std::wstring& delta, const std::wstring& base, const std::wstring& merge) {
  FILE* deltaFile = OpenStream(delta, L"rb");
  FILE* baseFile = OpenStream(base, L"rb");
  FILE* mergeFile = OpenStream(merge, L"wb");
  bool ok = deltaFile != nullptr && baseFile != nullptr && mergeFile != nullptr &&
            RunVcdiffStream(0, deltaFile, baseFile, mergeFile, 4096) == 0;
  if (deltaFile != nullptr) std::fclose(deltaFile);
  if (baseFile != nullptr) std::fclose(baseFile);
  // A full disk may show only when the last buffered bytes are written out.
  if (mergeFile != nullptr && std::fclose(mergeFile) != 0) ok = false;
  // A patched program stays a program: the merged file takes the base's permission bits.
  DWORD bits = 0;
  return ok && win32::GetPermissionBits(base.c_str(), &bits) && win32::SetPermissionBits(merge.c_str(), bits);
}

// The free space of the volume that holds `folder` (or its nearest existing parent).
uint64_t FreeBytesAt(const std::wstring& folder) {
  std::wstring at = folder;
  while (!at.empty() && !IsDirectoryPath(at) && GetDirOfPath(at) != at) at = GetDirOfPath(at);
  if (at.empty()) at = L"\\";
  ULARGE_INTEGER available{};
  return GetDiskFreeSpaceExW(at.c_str(), &available, nullptr, nullptr) ? available.QuadPart : UINT64_MAX;
}

constexpr DWORD kExecuteBits = 0111;

}  // namespace

// The staged files' permission bits. Archives made on Windows carry no Unix mode, so their
// files unpack as plain files: a file that replaces an installed one keeps the installed
// file's bits (a program stays runnable), and a new file is made runnable when the
// installation's lists name it as a program (BIN_FILE, TRADE_BIN_FILE, the updater) or its
// entry said so.
void COpFile::ApplyStagedModes(const std::wstring& readyDir, const std::wstring& installDir) {
  std::vector<std::wstring> programs = {GetFileNameOfPath(GetModulePath())};
  for (const std::wstring& config :
       {readyDir + L"\\config\\liveupdatecfg.ini", installDir + L"\\config\\liveupdatecfg.ini"}) {
    for (const wchar_t* key : {L"BIN_FILE", L"TRADE_BIN_FILE"}) {
      const std::wstring value = ReadLiveUpdateCfgValue(config, key);
      if (!value.empty()) programs.push_back(value);
    }
  }
  for (const std::wstring& value : {m_strBinFile, m_strTradeBinFile})
    if (!value.empty()) programs.push_back(value);

  std::vector<std::wstring> files;
  ListFiles(readyDir, files);
  for (const std::wstring& file : files) {
    const std::wstring rel = RelativeTo(file, readyDir);
    DWORD current = 0;
    if (!win32::GetPermissionBits(file.c_str(), &current)) continue;
    DWORD wanted = current;
    const std::wstring installed = installDir + rel;
    DWORD installedBits = 0;
    if (PathExists(installed) && !IsDirectoryPath(installed) &&
        win32::GetPermissionBits(installed.c_str(), &installedBits)) {
      wanted = installedBits | (current & kExecuteBits);
    } else {
      bool program = false;
      for (const std::wstring& name : programs) program = program || SamePathNoCase(rel.substr(1), name);
      if (program) wanted = current | kExecuteBits;
    }
    if (wanted != current) win32::SetPermissionBits(file.c_str(), wanted);
  }
}

void COpFile::PostProgress(int percent) const {
  if (m_hProgressWnd != nullptr) PostMessageW(m_hProgressWnd, m_nProgressMsg, static_cast<WPARAM>(percent), 0);
}

bool COpFile::UpdateToReadyDir(const std::vector<std::wstring>& archives, const std::wstring& installDir,
                               const std::wstring& unzipDir, const std::wstring& readyDir) {
  PostProgress(0);
  if (archives.empty() || installDir.empty() || unzipDir.empty() || readyDir.empty()) return false;
  if (!DeleteDirectory(readyDir)) {
    LogError(kTagUpdateToReadyDir, L"删除目录失败:" + readyDir);
    return false;
  }
  const double share = 100.0 / static_cast<double>(archives.size());
  for (size_t n = 1; n <= archives.size(); ++n) {
    const std::wstring& archive = archives[n - 1];
    const int start = static_cast<int>((n - 1) * share);
    const int half = static_cast<int>(share / 2);
    if (!DeleteDirectory(unzipDir)) {
      LogError(kTagUpdateToReadyDir, L"删除目录失败:" + unzipDir);
      return false;
    }
    const std::wstring number = std::to_wstring(n);
    LogInfo(kTagUpdateToReadyDir, L"解压第" + number + L"个包 开始... " + archive + L"->" + unzipDir);
    if (!UnzipPackage(archive, unzipDir, start, start + half)) {
      LogError(kTagUpdateToReadyDir, L"解压zip文件失败:" + archive + L"->" + unzipDir);
      return false;
    }
    LogInfo(kTagUpdateToReadyDir, L"解压第" + number + L"个包 完成!   " + archive + L"->" + unzipDir);

    std::vector<std::wstring> folders;
    ListSubFolders(unzipDir, folders);
    for (const std::wstring& folder : folders) {
      const std::wstring staged = readyDir + RelativeTo(folder, unzipDir);
      if (!CreateDirectoryTree(staged)) {
        LogError(kTagUpdateToReadyDir, L"创建目录失败:" + staged);
        return false;
      }
    }

    std::vector<std::wstring> files;
    ListFiles(unzipDir, files);
    LogInfo(kTagUpdateToReadyDir, L"处理第" + number + L"个包 开始... " + std::to_wstring(files.size()) + L"个文件! ");
    for (size_t i = 0; i < files.size(); ++i) {
      const std::wstring rel = RelativeTo(files[i], unzipDir);
      if (!HasDeltaEnding(rel)) {
        const std::wstring target = readyDir + rel;
        ClearReadOnly(target);
        if (!CopyFileW(files[i], target, false, false)) {
          LogError(kTagUpdateToReadyDir, L"复制文件失败:" + files[i] + L"->" + target);
          return false;
        }
      } else {
        const std::wstring target = rel.substr(0, rel.size() - kDeltaEnding.size());
        const std::wstring base = readyDir + target;
        const std::wstring installed = installDir + target;
        const std::wstring merge = base + L".mergedata";
        // The newest version of the file: staged by an earlier package or plain file, else
        // the installed one.
        ::CopyFileW(installed.c_str(), base.c_str(), TRUE);
        ClearReadOnly(merge);
        if (!ApplyDelta(files[i], base, merge)) {
          LogError(kTagUpdateToReadyDir, L"合并补丁包出错:" + files[i] + L"+" + base + L"->" + merge);
          DeleteFileW(merge.c_str());
          return false;
        }
        // One rename puts the merged file in place, so base never goes missing.
        ClearReadOnly(base);
        if (!ReplaceFileAtomic(merge, base)) {
          LogError(kTagUpdateToReadyDir,
                   L"移动文件失败:" + merge + L"->" + base + L",GetLastError=" + std::to_wstring(GetLastError()));
          return false;
        }
      }
      PostProgress(static_cast<int>(i * (share / 2) / files.size() + start + half));
    }
    LogInfo(kTagUpdateToReadyDir, L"处理第" + number + L"个包 完成!   " + std::to_wstring(files.size()) + L"个文件!");
  }
  ApplyStagedModes(readyDir, installDir);
  PostProgress(100);
  return true;
}

bool COpFile::UnzipPackage(const std::wstring& archive, const std::wstring& destDir, int firstPercent,
                           int lastPercent) {
  if (archive.empty() || destDir.empty()) return false;
  CZipReader zip;
  if (!zip.OpenFile(archive)) return false;
  long count = 0;
  if (!zip.GetEntryCount(count)) return false;
  // The whole archive is judged before anything of it is written: every name stays inside
  // the folder, and the declared sizes fit the free space (each entry is checked against
  // its declared size and CRC as it is written).
  std::vector<CZipEntryInfo> entries(static_cast<size_t>(count > 0 ? count : 0));
  uint64_t needed = 0;
  for (long i = 0; i < count; ++i) {
    CZipEntryInfo& info = entries[static_cast<size_t>(i)];
    if (!zip.GetEntryInfo(i, info)) return false;
    if (!CZipReader::IsConfinedName(info.name) || info.isLink) {
      LogError(kTagUnzipPackage, L"非法的压缩包条目:" + win32::Utf8ToWide(info.name) + L" " + archive);
      return false;
    }
    needed += info.size;
  }
  const uint64_t free = FreeBytesAt(destDir);
  if (needed > free) {
    LogError(kTagUnzipPackage, L"解压所需空间" + std::to_wstring(needed) + L"字节超出可用空间" + std::to_wstring(free) +
                                   L"字节:" + archive);
    return false;
  }
  for (long i = 0; i < count; ++i) {
    const std::wstring target = destDir + L"\\" + win32::Utf8ToWide(entries[static_cast<size_t>(i)].name);
    ClearReadOnly(target);
    if (!zip.ExtractEntry(i, target)) {
      LogError(kTagUnzipPackage, L"解压条目失败(数据、长度或CRC与条目不符):" + target);
      return false;
    }
    PostProgress(firstPercent +
                 static_cast<int>(static_cast<long long>(lastPercent - firstPercent) * i / static_cast<double>(count)));
  }
  return true;
}

bool COpFile::DeleteDirectory(const std::wstring& folder) {
  bool ok = true;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        DeleteDirectory(path);
      } else if (!DeleteFileForce(path)) {
        ok = false;
        break;
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  if (!ok) return false;
  if (!IsDirectoryPath(folder)) return true;
  return RemoveDirectoryW(folder.c_str()) != FALSE;
}

void COpFile::ListSubFolders(const std::wstring& folder, std::vector<std::wstring>& folders) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != L"." && name != L"..")
        ListSubFolders(folder + L"\\" + name, folders);
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  folders.push_back(folder);
}

void COpFile::ListFiles(const std::wstring& folder, std::vector<std::wstring>& files) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ListFiles(folder + L"\\" + name, files);
    else files.push_back(folder + L"\\" + name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void COpFile::ClearUpdateDir(const std::wstring& updateDir) {
  PostProgress(0);
  if (updateDir.empty()) return;
  DeleteFileForce(updateDir + L"\\ferrowin.rcd");
  std::vector<std::wstring> files;
  ListFiles(updateDir, files);
  for (size_t k = 0; k < files.size(); ++k) {
    if (!DeleteFileW(files[k].c_str())) {
      ClearReadOnly(files[k]);
      DeleteFileW(files[k].c_str());
    }
    PostProgress(static_cast<int>(99 * k / files.size()));
  }
  DeleteDirectory(updateDir);
  PostProgress(100);
}

bool COpFile::CopyFileW(const std::wstring& source, const std::wstring& target, bool failIfExists, bool flushed) {
  if (!flushed) {
    if (::CopyFileW(source.c_str(), target.c_str(), failIfExists ? TRUE : FALSE)) return true;
    if (!failIfExists)
      LogError("COpFile::CopyFileW",
               L"CopyFile " + source + L" failed GetLastError=" + std::to_wstring(GetLastError()) + L".");
    return false;
  }
  if (failIfExists && PathExists(target)) {
    LogError("COpFile::CopyFileW", L"bFailIfExists && PathFileExists(strDstFile)");
    return false;
  }
  if (!PathExists(source)) {
    LogError("COpFile::CopyFileW", L"ReadFileToMem failed.path:" + source);
    return false;
  }
  // The system copy keeps the file's mode (an executable stays runnable); the flush then
  // forces the whole copy to disk before anyone relies on it. The old target is removed
  // first so that a second name of it (a backup link) is never written through.
  DeleteFileForce(target);
  if (!::CopyFileW(source.c_str(), target.c_str(), FALSE)) return false;
  HANDLE handle = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = FlushFileBuffers(handle);
  CloseHandle(handle);
  return ok != FALSE;
}

bool COpFile::MoveFileW(const std::wstring& source, const std::wstring& target) {
  if (::MoveFileW(source.c_str(), target.c_str())) return true;
  const DWORD error = GetLastError();
  LogError("COpFile::MoveFileW", L"移动文件失败:" + source + L"->" + target + L",GetLastError=" +
                                     std::to_wstring(error) + L",bFileExisted=" + (PathExists(source) ? L"1" : L"0"));
  return false;
}

void COpFile::DeleteFileWithLog(const std::wstring& path) {
  if (!PathExists(path)) return;
  if (DeleteFileW(path.c_str())) LogInfo("COpFile::DeleteFileWithLog", path + L" 删除文件成功！");
  else LogInfo("COpFile::DeleteFileWithLog", path + L"删除文件失败");
}
