/*
 * Bridges Windows-style path strings and the native file system. ToNativePath turns backslashes
 * into slashes and, when that path does not exist, walks its components fixing each one's case
 * from the directory listing; the functions that stat, chdir or open pass their input through it
 * first. The shell-style helpers work on strings alone, sharing RootLength so that drive,
 * double-separator and slash roots are never cut, and PreferredSeparator to keep the style a path
 * already uses. CopyOut applies the buffer rule: the length on success, or the size needed with
 * the terminator when the buffer is too small.
 */
#include "platform/win32/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/text.h"

namespace win32 {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat, so a dangling symbolic link still counts as present and is not matched by case.
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case, or `name` itself.
std::string MatchInFolder(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::string found = name;
  std::wstring wanted = Utf8ToWide(name);
  while (dirent* e = readdir(d)) {
    std::wstring candidate = Utf8ToWide(e->d_name);
    // The length check is a quick reject; wcscasecmp folds case by the current locale, and the
    // first entry in readdir order wins when several differ only in case.
    if (candidate.size() == wanted.size() && wcscasecmp(candidate.c_str(), wanted.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string ToNativePath(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  // An exact hit skips the component walk.
  if (p.empty() || Exists(p)) return p;

  // Walk the components, fixing case where the exact name is missing.
  std::string out;
  size_t pos = 0;
  if (p[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool missing = false;
  // The bound `<=` lets the final component, or the empty one after a trailing slash, be handled.
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(pos, next - pos);
    // Empty components from doubled slashes are dropped, so "a//b" becomes "a/b".
    if (!comp.empty()) {
      std::string dir = out.empty() ? std::string() : out;
      std::string candidate = dir.empty() ? comp : (dir.back() == '/' ? dir + comp : dir + "/" + comp);
      // Once a component cannot be found even by case, later ones are kept as given, since nothing
      // under a missing folder can be listed. For "/home/u/Docs/a.TXT" with the folder "docs"
      // holding "a.txt", the result is "/home/u/docs/a.txt".
      if (!missing && comp != "." && comp != ".." && !Exists(candidate)) {
        std::string match = MatchInFolder(dir.empty() ? "." : dir, comp);
        candidate = dir.empty() ? match : (dir.back() == '/' ? dir + match : dir + "/" + match);
        if (!Exists(candidate)) missing = true;
      }
      out = candidate;
    }
    if (next == p.size()) {
      // A trailing slash in the input is kept.
      if (!p.empty() && p.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
      break;
    }
    pos = next + 1;
  }
  return out;
}

std::string ToNativePath(std::wstring_view path) { return ToNativePath(WideToUtf8(path)); }

std::wstring FromNativePath(std::string_view path) { return Utf8ToWide(path); }

}  // namespace win32

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of the root ("C:\", "C:", "\\" or "/" prefixes) that removal never cuts into.
size_t RootLength(const wchar_t* path) {
  size_t len = wcslen(path);
  // "C:\x" gives 3; "C:" or "C:x" gives 2; "\\server" gives 2; "/x" gives 1; "x" gives 0.
  if (len >= 2 && path[1] == L':') return (len >= 3 && IsSeparator(path[2])) ? 3 : 2;
  if (len >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return 2;
  if (len >= 1 && IsSeparator(path[0])) return 1;
  return 0;
}

// A path rooted in the native file system ("/...") goes on with "/"; otherwise the
// separator the path already uses, "\\" by default.
wchar_t PreferredSeparator(const wchar_t* path) {
  // "/home" and "a/b" give '/'; "a\b", a path mixing both, and "a" give '\'.
  if (path[0] == L'/') return L'/';
  return (wcschr(path, L'/') && !wcschr(path, L'\\')) ? L'/' : L'\\';
}

// Copies `text` with the terminator when it fits, following the buffer rules above.
DWORD CopyOut(const std::wstring& text, DWORD size, LPWSTR buffer) {
  // Four characters such as "C:\d" need 5: size 4 returns 5 and writes nothing, while size 5
  // copies and returns 4.
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

std::wstring CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  // The buffer doubles until getcwd fits; any other error gives an empty string and leaves errno
  // for the caller.
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::wstring();
    buffer.resize(buffer.size() * 2);
  }
  return win32::FromNativePath(buffer.data());
}

}  // namespace

BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (!path || !*path) return FALSE;
  size_t root = RootLength(path);
  size_t len = wcslen(path);
  size_t cut = len;
  while (cut > root && !IsSeparator(path[cut - 1])) --cut;
  // "a\b" -> "a"; "\b" -> "\"; "b" -> ""; "C:\b" -> "C:\".
  size_t end = cut;
  if (end > root) --end;  // drop the separator unless it is the root's
  // FALSE when nothing was cut, as for "C:\" or "\"; "a\" becomes "a".
  if (end == len) return FALSE;
  path[end] = 0;
  return TRUE;
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
  if (!path || !more) return FALSE;
  while (IsSeparator(*more)) ++more;
  std::wstring result = path;
  if (*more) {
    if (!result.empty() && !IsSeparator(result.back())) result += PreferredSeparator(path);
    result += more;
  }
  // MAX_PATH counts the terminator, so a result of MAX_PATH characters fails and `path` is left
  // unchanged.
  if (result.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  wmemcpy(path, result.c_str(), result.size() + 1);
  return TRUE;
}

std::wstring win32::CombinePaths(std::wstring_view dir, std::wstring_view file) {
  std::wstring second(file), result(dir);
  // A rooted file, or any file with an empty dir, is returned as it is: ("C:\a", "\b") gives "\b".
  if (!second.empty() && (RootLength(second.c_str()) > 0 || result.empty())) return second;  // stands alone
  if (!second.empty()) {
    if (!result.empty() && !IsSeparator(result.back())) result += PreferredSeparator(result.c_str());
    result += second;
  }
  return result;
}

LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file) {
  if (!dest) return nullptr;
  std::wstring result = win32::CombinePaths(dir ? dir : L"", file ? file : L"");
  // On overflow dest becomes an empty string as well as the null return.
  if (result.size() >= MAX_PATH) {
    dest[0] = 0;
    return nullptr;
  }
  wmemcpy(dest, result.c_str(), result.size() + 1);
  return dest;
}

BOOL PathFileExistsW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  struct stat st;
  // stat follows links, unlike Exists, so a dangling link reports absent here.
  return stat(win32::ToNativePath(path).c_str(), &st) == 0;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  struct stat st;
  if (stat(win32::ToNativePath(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FALSE;
  // The directory attribute bit is the nonzero result, not TRUE.
  return FILE_ATTRIBUTE_DIRECTORY;
}

LPWSTR PathFindFileNameW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR name = path;
  for (LPCWSTR p = path; *p; ++p)
    if (IsSeparator(*p) && p[1] && !IsSeparator(p[1])) name = p + 1;
  return const_cast<LPWSTR>(name);
}

LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR dot = nullptr;
  LPCWSTR p = path;
  for (; *p; ++p) {
    // A separator or a space after the last dot cancels it: "a.b\c" and "a.b c" have no extension,
    // and the result points at the terminator.
    if (IsSeparator(*p) || *p == L' ') dot = nullptr;
    else if (*p == L'.') dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

// A null path counts as relative; "C:x" does not, because its root length is 2.
BOOL PathIsRelativeW(LPCWSTR path) { return !path || RootLength(path) == 0; }

LPWSTR PathAddBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  size_t len = wcslen(path);
  if (len > 0 && !IsSeparator(path[len - 1])) {
    // The separator plus terminator must stay below MAX_PATH; otherwise nullptr is returned and
    // the path is left unchanged.
    if (len + 1 >= MAX_PATH) return nullptr;
    path[len++] = PreferredSeparator(path);
    path[len] = 0;
  }
  return path + len;
}

LPWSTR PathRemoveBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  size_t len = wcslen(path);
  // A root's separator is never removed: "C:\" stays, while "C:\a\" becomes "C:\a".
  if (len > RootLength(path) && IsSeparator(path[len - 1])) path[--len] = 0;
  // Points at the last remaining character, or at the start of an empty path.
  return path + (len ? len - 1 : 0);
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  std::wstring dir = CurrentDirectory();
  if (dir.empty()) {
    SetLastError(Win32ErrorFromErrno(errno));
    return 0;
  }
  return CopyOut(dir, size, buffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (chdir(win32::ToNativePath(path).c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* env = getenv("TMPDIR");
  std::wstring dir = win32::FromNativePath(env && *env ? env : "/tmp");
  // The result always ends in a separator: TMPDIR="/var/tmp" gives "/var/tmp/".
  if (dir.back() != L'/' && dir.back() != L'\\') dir += L'/';
  return CopyOut(dir, size, buffer);
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::wstring path = fileName;
  // A leading separator or a drive letter counts as absolute; otherwise the current directory is
  // joined with '/'.
  bool absolute = IsSeparator(path[0]) || (path.size() >= 2 && path[1] == L':');
  if (!absolute) path = CurrentDirectory() + L"/" + path;
  wchar_t separator = PreferredSeparator(path.c_str());
  // Resolve "." and ".." without touching the file system, as Windows does.
  size_t root = RootLength(path.c_str());
  std::vector<std::wstring> parts;
  size_t pos = root;
  // ".." drops the last kept part but never climbs above the root; "." and empty parts vanish.
  // "/a/b/../c/./d" keeps a, c, d and gives "/a/c/d".
  while (pos <= path.size()) {
    size_t next = pos;
    while (next < path.size() && !IsSeparator(path[next])) ++next;
    std::wstring part = path.substr(pos, next - pos);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::wstring result = path.substr(0, root);
  // The root's separators take the chosen style too.
  for (wchar_t& c : result)
    if (IsSeparator(c)) c = separator;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += separator;
    result += parts[i];
  }
  // A trailing separator survives only when at least one part remains.
  if (IsSeparator(path.back()) && !parts.empty()) result += separator;
  DWORD n = CopyOut(result, size, buffer);
  // filePart is written only when the result was copied; a result ending in a separator sets it to
  // null.
  if (filePart && buffer && n < size) {
    LPWSTR name = PathFindFileNameW(buffer);
    *filePart = (IsSeparator(result.back())) ? nullptr : name;
  }
  return n;
}

UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!folder || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // At most the first three characters of the prefix are used.
  std::wstring pre = prefix ? std::wstring(prefix).substr(0, 3) : std::wstring();
  std::wstring base = folder;
  if (!base.empty() && !IsSeparator(base.back())) base += PreferredSeparator(folder);
  auto nameFor = [&](UINT number) {
    wchar_t hex[16];
    // Only the low 16 bits are written, as uppercase hex without padding: 0x1A2B in folder "C:\t"
    // with prefix "abc" gives "C:\t\abc1A2B.TMP".
    swprintf(hex, 16, L"%X", number & 0xFFFFu);
    return base + pre + hex + L".TMP";
  };
  // With a nonzero number the name is only formed; no file is created or checked.
  if (unique != 0) {
    std::wstring name = nameFor(unique);
    if (name.size() >= MAX_PATH) return 0;
    wmemcpy(tempFileName, name.c_str(), name.size() + 1);
    return unique & 0xFFFFu;
  }
  // Starting from a mix of process id and time, every 16-bit value is tried in turn; 0 is replaced
  // by 1.
  UINT start = static_cast<UINT>(getpid() ^ time(nullptr)) & 0xFFFFu;
  for (UINT i = 0; i < 0x10000u; ++i) {
    UINT number = ((start + i) & 0xFFFFu) ? ((start + i) & 0xFFFFu) : 1;
    std::wstring name = nameFor(number);
    // O_EXCL makes creation the test, so two processes cannot claim one name; the empty file is
    // left in place.
    int fd = open(win32::ToNativePath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      if (name.size() >= MAX_PATH) return 0;
      wmemcpy(tempFileName, name.c_str(), name.size() + 1);
      return number;
    }
    // Any error but an existing file stops the search; ENOENT, a missing folder, maps to
    // ERROR_DIRECTORY.
    if (errno != EEXIST) {
      SetLastError(errno == ENOENT ? ERROR_DIRECTORY : Win32ErrorFromErrno(errno));
      return 0;
    }
  }
  // Reached only when all 65536 names exist.
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
