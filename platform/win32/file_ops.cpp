// Whole-file and folder operations of the Windows file API.
#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/file_errors.h"
#include "platform/win32/file_update.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"
#include "platform/win32/in_use.h"
#include "platform/win32/text.h"

namespace {

bool IsReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The target's native path. When the target names the source itself in another case
// (a rename that only changes case), the last component is taken as written.
std::string TargetPath(LPCWSTR target, const struct stat& source) {
  std::string native = win32::ToNativePath(target);
  struct stat st;
  if (stat(native.c_str(), &st) == 0 && st.st_dev == source.st_dev && st.st_ino == source.st_ino) {
    std::wstring wide = target;
    size_t cut = wide.find_last_of(L"\\/");
    std::string name = win32::WideToUtf8(cut == std::wstring::npos ? wide : wide.substr(cut + 1));
    return FolderOf(native) + "/" + name;
  }
  return native;
}

// Renames a finished temporary file to its target, without replacing when `replace` is
// false; 0 or -1 with errno.
int PutInPlace(const char* temp, const std::string& to, bool replace) {
  int r = replace ? rename(temp, to.c_str()) : renameat2(AT_FDCWD, temp, AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (r != 0 && !replace && errno == EINVAL) {
    // A file system without no-replace renames: a hard link fails just as well when taken.
    r = link(temp, to.c_str());
    if (r == 0) unlink(temp);
  }
  return r;
}

// Moves a symbolic link to another file system as a link: a new link with the same
// content beside the target, put in place the same way a copied file is.
DWORD CopyLinkInto(const std::string& from, const struct stat& st, const std::string& to, bool replace) {
  std::vector<char> content(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
  ssize_t n = readlink(from.c_str(), content.data(), content.size());
  if (n < 0) return win32::ErrorForPath(errno, from);
  if (static_cast<size_t>(n) >= content.size()) return ERROR_INVALID_DATA;
  const std::string target(content.data(), static_cast<size_t>(n));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char random[7];
    std::snprintf(random, sizeof random, "%06x", static_cast<unsigned>(std::rand()) & 0xFFFFFF);
    const std::string temp = FolderOf(to) + "/.~" + random + ".tmp";
    if (symlink(target.c_str(), temp.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
    }
    if (PutInPlace(temp.c_str(), to, replace) != 0) {
      int err = errno;
      unlink(temp.c_str());
      return err == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(err);
    }
    return ERROR_SUCCESS;
  }
  return ERROR_ALREADY_EXISTS;
}

// Copies the bytes, permissions and times of `from` into a new file beside `to`, forces
// it to disk and renames it into place (without replacing when `replace` is false).
DWORD CopyInto(const std::string& from, const struct stat& st, const std::string& to, bool replace) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return win32::ErrorForPath(errno, from);
  // A short fixed-length name: the target's own name may already be near the 255-byte limit.
  std::string temp = FolderOf(to) + "/.~XXXXXX.tmp";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int out = mkostemps(name.data(), 4, O_CLOEXEC);
  if (out < 0) {
    int err = errno;
    close(in);
    return err == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err);
  }
  bool ok = true;
  off_t left = st.st_size;
  while (ok && left > 0) {
    ssize_t n = sendfile(out, in, nullptr, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;  // the source shrank while copying: what was there is copied
      break;
    }
    left -= n;
  }
  int err = errno;
  // Sizes that grew while copying: take the rest too.
  char buffer[65536];
  for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      err = errno;
      break;
    }
    if (write(out, buffer, static_cast<size_t>(n)) != n) {
      ok = false;
      err = errno;
    }
  }
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (ok && (fchmod(out, st.st_mode & 07777) != 0 || futimens(out, times) != 0 || fsync(out) != 0)) {
    ok = false;
    err = errno;
  }
  close(in);
  if (close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && PutInPlace(name.data(), to, replace) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(name.data());
    return err == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(err);
  }
  return ERROR_SUCCESS;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL DeleteFileW(LPCWSTR fileName) {
  if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND);
  std::string path = win32::ToNativePath(fileName);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return win32::FailForPath(errno, path);
  if (S_ISDIR(st.st_mode) || IsReadOnly(st) || win32::IsRunningImage(st)) return Fail(ERROR_ACCESS_DENIED);
  // A link is deleted itself; one that points at a folder is a folder link, which only
  // RemoveDirectoryW removes.
  struct stat target;
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
    return Fail(ERROR_ACCESS_DENIED);
  if (unlink(path.c_str()) != 0) return win32::FailForPath(errno, path);
  return TRUE;
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
  if (!existing || !target) return Fail(ERROR_INVALID_PARAMETER);
  std::string from = win32::ToNativePath(existing);
  struct stat st;
  if (stat(from.c_str(), &st) != 0) return win32::FailForPath(errno, from);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  std::string to = win32::ToNativePath(target);
  struct stat dst;
  if (stat(to.c_str(), &dst) == 0) {
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
    if (dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) return Fail(ERROR_SHARING_VIOLATION);  // onto itself
    if (S_ISDIR(dst.st_mode) || IsReadOnly(dst)) return Fail(ERROR_ACCESS_DENIED);
    if (win32::IsRunningImage(dst)) return Fail(ERROR_SHARING_VIOLATION);
  }
  DWORD error = CopyInto(from, st, to, !failIfExists);
  if (error != ERROR_SUCCESS) return Fail(error);
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  if (!existing || !target) return Fail(ERROR_INVALID_PARAMETER);
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return Fail(ERROR_NOT_SUPPORTED);
  std::string from = win32::ToNativePath(existing);
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return win32::FailForPath(errno, from);
  // Windows refuses to rename a folder while a process holds something open in it.
  if (S_ISDIR(st.st_mode) && win32::IsFolderInUse(from)) return Fail(ERROR_ACCESS_DENIED);
  std::string to = TargetPath(target, st);
  bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  struct stat dst;
  bool targetExists = lstat(to.c_str(), &dst) == 0 && !(dst.st_dev == st.st_dev && dst.st_ino == st.st_ino);
  if (targetExists) {
    // Windows never replaces a folder, nor a read-only file, nor anything with a folder.
    if (!replace) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dst.st_mode) || S_ISDIR(st.st_mode) || IsReadOnly(dst) || win32::IsRunningImage(dst))
      return Fail(ERROR_ACCESS_DENIED);
  }
  const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
  if (replace && writeThrough && S_ISREG(st.st_mode)) {
    const int failed = win32::ReplaceDurably(from, to);
    if (failed == 0) return TRUE;
    if (failed != EXDEV) return win32::FailForPath(failed, to);
  }
  int r = replace ? rename(from.c_str(), to.c_str())
                  : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (r != 0 && errno == EINVAL && !replace) {
    // No no-replace renames on this file system: check first (a narrow race remains).
    r = (lstat(to.c_str(), &dst) == 0) ? (errno = EEXIST, -1) : rename(from.c_str(), to.c_str());
  }
  if (r != 0 && errno == EXDEV) {
    if (S_ISDIR(st.st_mode) || !(flags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
    DWORD error = S_ISLNK(st.st_mode) ? CopyLinkInto(from, st, to, replace) : CopyInto(from, st, to, replace);
    if (error != ERROR_SUCCESS) return Fail(error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error);
    unlink(from.c_str());
    r = 0;
  }
  if (r != 0) {
    if (errno == EEXIST || errno == ENOTEMPTY) return Fail(ERROR_ALREADY_EXISTS);
    return win32::FailForPath(errno, to);
  }
  if (writeThrough) {
    int fd = open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    win32::SyncFolderOf(to);
    if (FolderOf(to) != FolderOf(from)) win32::SyncFolderOf(from);
  }
  return TRUE;
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) { return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
  std::string native = win32::ToNativePath(path);
  if (mkdir(native.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win32::ErrorForPath(errno, native));
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
  std::string native = win32::ToNativePath(path);
  // A link to a folder goes itself; what it points at is left alone.
  struct stat link, target;
  if (lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (stat(native.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return Fail(ERROR_DIRECTORY);
    if (unlink(native.c_str()) != 0) return win32::FailForPath(errno, native);
    return TRUE;
  }
  if (rmdir(native.c_str()) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    if (errno == ENOTDIR) {
      struct stat st;
      if (stat(native.c_str(), &st) == 0) return Fail(ERROR_DIRECTORY);
    }
    return win32::FailForPath(errno, native);
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string native = win32::ToNativePath(fileName);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    win32::FailForPath(errno, native);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return FILE_ATTRIBUTE_ARCHIVE | (IsReadOnly(st) ? FILE_ATTRIBUTE_READONLY : 0);
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND);
  std::string native = win32::ToNativePath(fileName);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return win32::FailForPath(errno, native);
  if (S_ISDIR(st.st_mode)) return TRUE;  // the read-only attribute does not bind folders
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(0222);
  } else if ((mode & 0222) == 0) {
    mode |= S_IWUSR;  // writing comes back for the owner
  }
  if (mode != (st.st_mode & 07777) && chmod(native.c_str(), mode) != 0) return win32::FailForPath(errno, native);
  return TRUE;
}

namespace {

// fopen with the CRT's mode letters; a failure also sets the Windows last error, as the
// CRT's open does on Windows.
errno_t OpenStream(FILE** file, const std::string& native, const std::wstring& mode) {
  std::string m;
  for (size_t i = 0; i < mode.size() && mode[i] != L','; ++i)
    if (mode[i] != L't' && mode[i] != L' ') m += static_cast<char>(mode[i]);  // text mode: bytes as they are
  if (m.empty() || (m[0] != 'r' && m[0] != 'w' && m[0] != 'a')) return errno = EINVAL;
  m += 'e';  // close-on-exec
  struct stat st;
  if (m.find_first_of("wa+") != std::string::npos && stat(native.c_str(), &st) == 0 && IsReadOnly(st)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return errno = EACCES;
  }
  *file = fopen(native.c_str(), m.c_str());
  if (*file && fstat(fileno(*file), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(*file);  // Windows opens no folder as a stream
    *file = nullptr;
    SetLastError(ERROR_ACCESS_DENIED);
    return errno = EACCES;
  }
  if (*file) return 0;
  int err = errno;
  SetLastError(win32::ErrorForPath(err, native));
  return errno = err;
}

}  // namespace

errno_t _wfopen_s(FILE** file, const wchar_t* fileName, const wchar_t* mode) {
  if (!file) return errno = EINVAL;
  *file = nullptr;
  if (!fileName || !mode || !*mode) return errno = EINVAL;
  return OpenStream(file, win32::ToNativePath(fileName), mode);
}

errno_t fopen_s(FILE** file, const char* fileName, const char* mode) {
  if (!file) return errno = EINVAL;
  *file = nullptr;
  if (!fileName || !mode || !*mode) return errno = EINVAL;
  return OpenStream(file, win32::ToNativePath(std::string_view(fileName)), win32::Utf8ToWide(mode));
}

FILE* _wfopen(const wchar_t* fileName, const wchar_t* mode) {
  FILE* file = nullptr;
  _wfopen_s(&file, fileName, mode);
  return file;
}
