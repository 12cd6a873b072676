/*
 * Provides Windows file-information, volume, time, pipe and handle calls, plus C runtime 64-bit
 * file helpers, on top of stat, statvfs, readlink, futimens and pipe2. Paths go native through
 * ToNativePath and come back through FromNativePath. Handles become descriptors through
 * FileDescriptorOf. Failures detected here set the thread's last error; path failures go through
 * FailForPath so that a missing file and a missing folder are told apart.
 */
#include "platform/win32/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/file_errors.h"
#include "platform/win32/paths.h"

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // Both a top-level path such as /a and a name without any slash give /.
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Copies `text` with its terminator into the caller's buffer when it fits: the length
// without the terminator, else the size needed with it.
DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD length) {
  // For a 5-character text, a length of 5 writes nothing and returns 6; a length of 6 copies the
  // text and returns 5.
  if (!buffer || length <= text.size()) return static_cast<DWORD>(text.size() + 1);
  wcscpy_s(buffer, length, text.c_str());
  return static_cast<DWORD>(text.size());
}

}  // namespace

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (level != GetFileExInfoStandard || !information) return Fail(ERROR_INVALID_PARAMETER);
  if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND);
  const std::string native = win32::ToNativePath(fileName);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return win32::FailForPath(errno, native);
  auto* data = static_cast<LPWIN32_FILE_ATTRIBUTE_DATA>(information);
  // A file is read-only only when nobody has a write bit. Folders carry just the directory
  // attribute.
  data->dwFileAttributes = S_ISDIR(st.st_mode)
                               ? FILE_ATTRIBUTE_DIRECTORY
                               : FILE_ATTRIBUTE_ARCHIVE | ((st.st_mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : 0);
  // st_ctim is the status-change time, the nearest field stat offers to a creation time.
  data->ftCreationTime = win32::FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  data->ftLastAccessTime = win32::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  data->ftLastWriteTime = win32::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  // For 5 GiB (0x140000000) the high part is 1 and the low part is 0x40000000.
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFreeBytes) {
  const std::string native = win32::ToNativePath(directory && *directory ? directory : L".");
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return win32::FailForPath(errno, native);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  struct statvfs volume;
  if (statvfs(native.c_str(), &volume) != 0) return Fail(Win32ErrorFromErrno(errno));
  // statvfs counts blocks in f_frsize units; f_bsize is used when that is 0.
  const ULONGLONG unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
  // f_bavail leaves out blocks reserved for the superuser, so the caller's free space can be below
  // the total free space.
  if (freeToCaller) freeToCaller->QuadPart = unit * volume.f_bavail;
  if (totalBytes) totalBytes->QuadPart = unit * volume.f_blocks;
  if (totalFreeBytes) totalFreeBytes->QuadPart = unit * volume.f_bfree;
  return TRUE;
}

BOOL GetVolumePathNameW(LPCWSTR fileName, LPWSTR volumePath, DWORD length) {
  if (!fileName || !*fileName || !volumePath) return Fail(ERROR_INVALID_PARAMETER);
  std::string path = win32::ToNativePath(fileName);
  if (path.empty() || path[0] != '/') {
    char current[4096];
    if (!getcwd(current, sizeof current)) return Fail(Win32ErrorFromErrno(errno));
    path = std::string(current) + "/" + path;
  }
  struct stat st;
  while (path != "/" && stat(path.c_str(), &st) != 0) path = Parent(path);
  if (stat(path.c_str(), &st) != 0) return win32::FailForPath(errno, path);
  // Up to the last folder still on the same device: the mount point.
  for (struct stat up; path != "/" && stat(Parent(path).c_str(), &up) == 0 && up.st_dev == st.st_dev;)
    path = Parent(path);
  // For /home/u/f on a file system mounted at /home, this gives /home/. A trailing slash is added,
  // except for the root itself.
  const std::wstring root = win32::FromNativePath(path == "/" ? path : path + "/");
  if (length <= root.size()) return Fail(ERROR_FILENAME_EXCED_RANGE);
  wcscpy_s(volumePath, length, root.c_str());
  return TRUE;
}

DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD length, DWORD flags) {
  // Only the normalized DOS-style name is supported; any other flags are refused.
  if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int fd = win32::FileDescriptorOf(file);
  if (fd < 0) return 0;
  char target[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  if (n <= 0 || target[0] != '/') {
    SetLastError(ERROR_PATH_NOT_FOUND);  // a pipe has no path
    return 0;
  }
  // readlink writes no terminator, so the length n bounds the text.
  return CopyOut(win32::FromNativePath(std::string(target, static_cast<size_t>(n))), path, length);
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  const int fd = win32::FileDescriptorOf(file);
  if (fd < 0) return FALSE;
  auto toSpec = [](const FILETIME* time) {
    // UTIME_OMIT leaves a time that was not given unchanged.
    if (!time) return timespec{0, UTIME_OMIT};
    const uint64_t ticks = (static_cast<uint64_t>(time->dwHighDateTime) << 32) | time->dwLowDateTime;
    return timespec{static_cast<time_t>(win32::UnixSecondsFromFileTime(*time)),
                    static_cast<long>((ticks % 10000000ull) * 100)};
  };
  // The creation time of a file cannot be set here; it is left as it is.
  const timespec times[2] = {toSpec(lastAccess), toSpec(lastWrite)};
  if (futimens(fd, times) != 0) return Fail(Win32ErrorFromErrno(errno));
  return TRUE;
}

BOOL CreatePipe(LPHANDLE read, LPHANDLE write, LPSECURITY_ATTRIBUTES, DWORD) {
  if (!read || !write) return Fail(ERROR_INVALID_PARAMETER);
  int fds[2];
  // O_CLOEXEC keeps both ends out of programs started with exec. The security attributes and the
  // size are not used.
  if (pipe2(fds, O_CLOEXEC) != 0) return Fail(Win32ErrorFromErrno(errno));
  *read = win32::MakeFileHandle(fds[0], std::string());
  *write = win32::MakeFileHandle(fds[1], std::string());
  return TRUE;
}

BOOL SetHandleInformation(HANDLE object, DWORD mask, DWORD) {
  if (!win32::ObjectFromHandle(object)) return FALSE;
  // Only the inherit flag may be named in the mask; the flags themselves change nothing here.
  if (mask & ~HANDLE_FLAG_INHERIT) return Fail(ERROR_INVALID_PARAMETER);
  return TRUE;
}

int _fileno(FILE* stream) { return stream ? fileno(stream) : -1; }

int _fseeki64(FILE* stream, long long offset, int origin) { return fseeko(stream, static_cast<off_t>(offset), origin); }

long long _ftelli64(FILE* stream) { return static_cast<long long>(ftello(stream)); }

long long _filelengthi64(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

errno_t _chsize_s(int fd, long long size) {
  // Errors come back as the errno value rather than being set. ftruncate shortens the file or
  // extends it with zeros.
  if (size < 0) return EINVAL;
  return ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

namespace win32 {

BOOL GetPermissionBits(LPCWSTR fileName, DWORD* bits) {
  if (!fileName || !bits) return Fail(ERROR_INVALID_PARAMETER);
  const std::string native = ToNativePath(fileName);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FailForPath(errno, native);
  *bits = st.st_mode & 07777;
  return TRUE;
}

BOOL SetPermissionBits(LPCWSTR fileName, DWORD bits) {
  if (!fileName || (bits & ~07777u)) return Fail(ERROR_INVALID_PARAMETER);
  const std::string native = ToNativePath(fileName);
  if (chmod(native.c_str(), static_cast<mode_t>(bits)) != 0) return FailForPath(errno, native);
  return TRUE;
}

}  // namespace win32
