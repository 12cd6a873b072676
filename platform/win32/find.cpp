// Folder listings with wildcards (FindFirstFileW and friends).
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/file_errors.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"
#include "platform/win32/strings.h"
#include "platform/win32/text.h"

namespace win32 {
namespace {

// The entries that matched, taken when the search began.
class CFindObject : public CKernelObject {
 public:
  // Filled completely by FindFirstFileW, so later changes to the folder are not seen.
  std::vector<WIN32_FIND_DATAW> m_entries;
  // FindFirstFileW hands out entry 0 itself, so this is 1 when the handle is made.
  size_t m_next = 0;
};

// "*" any run of characters, "?" any one character, the rest without case.
bool Matches(const wchar_t* pattern, const wchar_t* name) {
  // The last '*' seen and the name position it was tried at: on a mismatch the star takes one more
  // character and matching resumes after it. Example: "*.txt" against "a.b.txt" retries at
  // ".b.txt", "b.txt" and ".txt", which matches.
  const wchar_t* star = nullptr;
  const wchar_t* resume = nullptr;
  while (*name) {
    if (*pattern == L'*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == L'?' || (*pattern && FoldCase(*pattern) == FoldCase(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  // Trailing stars match nothing, so "a*" matches "a"; any other leftover pattern means no match.
  return *pattern == 0;
}

// A name that has a dot is tested against "*." unchanged, and Matches then needs a final '.', so
// "a.b" is not listed; a pattern of a lone "." is never cut.
bool MatchesWindowsPattern(const std::wstring& pattern, const std::wstring& name) {
  // "*.*" means every name, also one without a dot, as on Windows.
  if (pattern == L"*.*") return true;
  // A trailing "." matches names without an extension ("*." lists "README").
  if (pattern.size() > 1 && pattern.back() == L'.' && name.find(L'.') == std::wstring::npos)
    return Matches(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
  return Matches(pattern.c_str(), name.c_str());
}

// An entry as Windows lists it. A symbolic link is described as itself (its own times, no
// size), marked as a reparse point and as a folder when its target is one.
WIN32_FIND_DATAW Describe(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAW data{};
  std::wstring wide = Utf8ToWide(name);
  // Names are cut to MAX_PATH - 1 characters; the zeroed record keeps the terminator.
  wide.copy(data.cFileName, std::min<size_t>(wide.size(), MAX_PATH - 1));
  const std::string path = folder + "/" + name;
  struct stat st;
  // An entry that vanished after readdir keeps only its name, with attributes 0.
  if (lstat(path.c_str(), &st) != 0) return data;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    // stat follows the link: a dangling link or a link to a file gets FILE_ATTRIBUTE_ARCHIVE, and
    // its size stays 0.
    const bool toFolder = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    data.dwFileAttributes =
        FILE_ATTRIBUTE_REPARSE_POINT | (toFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
    data.dwReserved0 = IO_REPARSE_TAG_SYMLINK;
  } else if (S_ISDIR(st.st_mode)) {
    data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE | ((st.st_mode & 0222) ? 0 : FILE_ATTRIBUTE_READONLY);
    data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    data.nFileSizeLow = static_cast<DWORD>(st.st_size);
  }
  // Times come from lstat, so a link shows its own; the status-change time stands for creation, as
  // in GetFileTime.
  data.ftCreationTime = FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  data.ftLastAccessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  data.ftLastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return data;
}

}  // namespace
}  // namespace win32

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !*pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring full = pattern;
  size_t cut = full.find_last_of(L"\\/");
  std::wstring namePattern = cut == std::wstring::npos ? full : full.substr(cut + 1);
  // Without a separator the current folder is listed; a separator at position 0 keeps the root.
  // Example: "logs\*.txt" lists "logs" with the pattern "*.txt".
  std::wstring folderPart = cut == std::wstring::npos ? L"." : (cut == 0 ? full.substr(0, 1) : full.substr(0, cut));
  if (namePattern.empty()) {  // "folder\" names nothing to list
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string folder = win32::ToNativePath(folderPart);
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto* find = new win32::CFindObject;
  // readdir also yields "." and "..", which are matched like any name; entries keep readdir's
  // order.
  while (dirent* e = readdir(dir)) {
    if (win32::MatchesWindowsPattern(namePattern, win32::Utf8ToWide(e->d_name)))
      find->m_entries.push_back(win32::Describe(folder, e->d_name));
  }
  closedir(dir);
  // With no match the object is deleted before any handle exists, so nothing needs closing.
  if (find->m_entries.empty()) {
    delete find;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->m_entries[find->m_next++];
  return win32::MakeHandle(find);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  auto* object = dynamic_cast<win32::CFindObject*>(win32::ObjectFromHandle(find));
  // A null record is also reported as ERROR_INVALID_HANDLE.
  if (!object || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Once the entries are used up, every further call fails with ERROR_NO_MORE_FILES.
  if (object->m_next >= object->m_entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = object->m_entries[object->m_next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // The type check keeps FindClose from closing a file or any other kind of handle.
  if (!dynamic_cast<win32::CFindObject*>(win32::ObjectFromHandle(find))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find);
}
