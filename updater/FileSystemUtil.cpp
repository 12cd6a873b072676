/*
 * Implements the file steps that install and staging combine: path tests, case-folded path
 * comparison, folder creation, atomic replace, backup names and forced deletion. PutInPlace builds
 * on ReplaceFileAtomic and DeleteOrPark, and DeleteOrPark builds on DeleteFileForce. A file that
 * cannot be deleted is therefore moved into bakDir instead. Failures are reported by return value,
 * and PutInPlace restores the system's last error for its caller.
 */
#include "FileSystemUtil.h"

#include <algorithm>
#include <vector>

#include "PathUtil.h"
#include "platform/win32.h"

bool PathExists(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SamePathNoCase(const std::wstring& a, const std::wstring& b) {
  // Separators are unified before the case fold, so C:/App and c:\APP compare equal; texts of
  // different length never match, so doubled separators are not collapsed.
  auto fold = [](wchar_t c) { return c == L'/' ? L'\\' : win32::FoldCase(c); };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](wchar_t x, wchar_t y) { return fold(x) == fold(y); });
}

bool IsDirectoryPath(const std::wstring& path) {
  const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDirectoryTree(const std::wstring& folder) {
  if (folder.empty()) return false;
  if (IsDirectoryPath(folder)) return true;
  const std::wstring parent = GetDirOfPath(folder);
  // Recurses up to the first existing ancestor; parent != folder stops endless recursion when the
  // parent text equals the folder itself.
  if (!parent.empty() && parent != folder && !IsDirectoryPath(parent) && !CreateDirectoryTree(parent)) return false;
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  // Another process creating the folder in between is not a failure, as long as the name now is a
  // folder and not a file.
  return GetLastError() == ERROR_ALREADY_EXISTS && IsDirectoryPath(folder);
}

bool ReplaceFileAtomic(const std::wstring& source, const std::wstring& target) {
  // A read-only file is replaced all the same, as a rename on Windows would move it.
  ClearReadOnly(target);
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool MakeBackupName(const std::wstring& file, const std::wstring& backup) {
  // A hard link costs no copy, and a later replace by rename of file leaves the backup's bytes
  // intact under its own name.
  if (CreateHardLinkW(backup.c_str(), file.c_str(), nullptr)) return true;
  // Another volume or a file system without links: a copy forced to disk.
  if (!::CopyFileW(file.c_str(), backup.c_str(), TRUE)) return false;
  HANDLE handle = CreateFileW(backup.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const BOOL flushed = FlushFileBuffers(handle);
  CloseHandle(handle);
  return flushed != FALSE;
}

bool SameFileContent(const std::wstring& first, const std::wstring& second) {
  HANDLE a = CreateFileW(first.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (a == INVALID_HANDLE_VALUE) return false;
  HANDLE b = CreateFileW(second.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (b == INVALID_HANDLE_VALUE) {
    CloseHandle(a);
    return false;
  }
  std::vector<char> bufferA(65536), bufferB(65536);
  bool same = true;
  for (;;) {
    DWORD gotA = 0, gotB = 0;
    // ReadFile returns 0 bytes only at end of file, so both reaching it together ends the loop
    // with same still true; one file ending first gives unequal counts.
    if (!ReadFile(a, bufferA.data(), static_cast<DWORD>(bufferA.size()), &gotA, nullptr) ||
        !ReadFile(b, bufferB.data(), static_cast<DWORD>(bufferB.size()), &gotB, nullptr) || gotA != gotB ||
        std::char_traits<char>::compare(bufferA.data(), bufferB.data(), gotA) != 0) {
      same = false;
      break;
    }
    if (gotA == 0) break;
  }
  CloseHandle(a);
  CloseHandle(b);
  return same;
}

bool DeleteFileForce(const std::wstring& path) {
  ClearReadOnly(path);
  // A failed delete still counts as success when the file is gone, so a missing path returns true.
  return DeleteFileW(path.c_str()) != FALSE || !PathExists(path);
}

bool DeleteOrPark(const std::wstring& path, const std::wstring& bakDir) {
  if (!PathExists(path) || DeleteFileForce(path)) return true;
  // The result is ignored: an existing bakDir fails this call but still serves, and only the move
  // below decides the outcome.
  CreateDirectoryW(bakDir.c_str(), nullptr);
  const std::wstring parked = bakDir + L"\\" + GetFileNameOfPath(path);
  // MoveFileW does not replace an existing target, so an earlier parked file of that name is
  // cleared first.
  if (PathExists(parked)) DeleteFileForce(parked);
  return ::MoveFileW(path.c_str(), parked.c_str()) != FALSE;
}

bool PutInPlace(const std::wstring& from, const std::wstring& path, const std::wstring& aside,
                const std::wstring& bakDir) {
  if (ReplaceFileAtomic(from, path)) {
    // Two names of one file: the rename leaves both, and path already holds the content.
    if (PathExists(from)) DeleteOrPark(from, bakDir);
    return true;
  }
  // The rename's error is kept so that, when the fallback cannot start, the caller sees why the
  // replace failed rather than a later call's error.
  const DWORD error = GetLastError();
  // The fallback needs both files present and aside cleared; renaming path to aside frees the name
  // while the old file lives on.
  if (!PathExists(path) || !PathExists(from) || !DeleteOrPark(aside, bakDir) ||
      !::MoveFileW(path.c_str(), aside.c_str())) {
    SetLastError(error);
    return false;
  }
  if (!::MoveFileW(from.c_str(), path.c_str())) {
    const DWORD moveError = GetLastError();
    ::MoveFileW(aside.c_str(), path.c_str());
    SetLastError(moveError);
    return false;
  }
  // path already holds the new content, so failing to remove aside does not undo the replace.
  DeleteOrPark(aside, bakDir);
  return true;
}
