/*
 * Implements the Windows file calls on POSIX descriptors. CreateFileW maps access, disposition and
 * flags onto open() flags, wraps the descriptor in a CFileObject and turns it into a HANDLE with
 * MakeHandle. Every later call gets from the HANDLE back to the object through FileFromHandle,
 * acts on its descriptor and reports failures through SetLastError. A CFileObject owns its
 * descriptor, closing it when destroyed (after unlinking its path if delete-on-close was asked),
 * and keeps a mutex-guarded list of the byte ranges locked through it. A name with the "\\.\"
 * prefix opens a volume handle, which is flushed with syncfs instead of fsync.
 */
#include "platform/win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/win32/errors.h"
#include "platform/win32/file_errors.h"
#include "platform/win32/file_info.h"
#include "platform/win32/file_object.h"
#include "platform/win32/paths.h"

namespace win32 {

// Takes over fd, which the destructor closes; `volume` marks a handle opened on a mount point,
// which FlushFileBuffers syncs as a whole file system.
CFileObject::CFileObject(int fd, std::string path, bool deleteOnClose, bool volume)
    : m_fd(fd), m_path(std::move(path)), m_deleteOnClose(deleteOnClose), m_volume(volume) {}

CFileObject::~CFileObject() {
  // Unlinks whatever the path recorded at open names at this moment, while the descriptor is still
  // open.
  if (m_deleteOnClose) unlink(m_path.c_str());
  close(m_fd);  // also drops every byte-range lock taken through this handle
}

// Recorded under m_locksGuard because several threads may lock through one handle; the same range
// may be recorded more than once.
void CFileObject::AddLockedRange(uint64_t offset, uint64_t length) {
  std::lock_guard<std::mutex> lock(m_locksGuard);
  m_lockedRanges.emplace_back(offset, length);
}

// Only an exact match of offset and length counts, not an overlap or a sub-range; the first match
// is removed, so a range added twice needs two removals. False when nothing matches.
bool CFileObject::RemoveLockedRange(uint64_t offset, uint64_t length) {
  std::lock_guard<std::mutex> lock(m_locksGuard);
  for (auto it = m_lockedRanges.begin(); it != m_lockedRanges.end(); ++it) {
    if (it->first == offset && it->second == length) {
      m_lockedRanges.erase(it);
      return true;
    }
  }
  return false;
}

// A null from the handle table passes through as null; a live handle of another kind yields null
// with ERROR_INVALID_HANDLE, so each file call below simply returns FALSE on null.
CFileObject* FileFromHandle(HANDLE handle) {
  CKernelObject* object = ObjectFromHandle(handle);
  auto* file = dynamic_cast<CFileObject*>(object);
  if (object && !file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// Like FileFromHandle but with a reference taken; for a handle of the wrong kind the reference is
// given back before null is returned, so the caller releases only what it receives.
CFileObject* ReferenceFileFromHandle(HANDLE handle) {
  CKernelObject* object = ReferenceFromHandle(handle);
  auto* file = dynamic_cast<CFileObject*>(object);
  if (object && !file) {
    object->Release();
    SetLastError(ERROR_INVALID_HANDLE);
  }
  return file;
}

namespace {

// FILE_APPEND_DATA alone already counts as writing.
bool WantsWrite(DWORD access) { return access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA); }
bool WantsRead(DWORD access) { return access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA); }

// "\\.\" followed by a volume's root (a mount point here) opens the volume.
HANDLE OpenVolume(const std::wstring& root) {
  // An empty root means "/".
  const std::string path = win32::ToNativePath(root.empty() ? std::wstring(L"/") : root);
  struct stat st, parent;
  // A mount point is "/" or a folder whose parent lies on another device; any other folder, or a
  // file, fails with ERROR_FILE_NOT_FOUND.
  const bool mountPoint = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                          (path == "/" || (stat((path + "/..").c_str(), &parent) == 0 && parent.st_dev != st.st_dev));
  if (!mountPoint) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The folder is opened read-only; the handle serves to flush the whole file system.
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(win32::ErrorForPath(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return MakeHandle(new CFileObject(fd, path, false, true));
}

}  // namespace

int FileDescriptorOf(HANDLE file) {
  CFileObject* object = FileFromHandle(file);
  return object ? object->Fd() : -1;
}

// The handle takes over a descriptor opened elsewhere and closes it, never deleting the file.
HANDLE MakeFileHandle(int fd, const std::string& nativePath) {
  return MakeHandle(new CFileObject(fd, nativePath, false));
}

// 11644473600 is the seconds from 1601 to 1970 and a tick is 100 ns, so the Unix epoch (0, 0)
// gives 116444736000000000 ticks, split into low and high DWORDs.
FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds) {
  uint64_t ticks =
      static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ull + static_cast<uint64_t>(nanoseconds / 100);
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The part below a second is dropped: 116444736009999999 ticks gives 0.
int64_t UnixSecondsFromFileTime(const FILETIME& time) {
  uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000ull) - 11644473600LL;
}

}  // namespace win32

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
  // A null or empty name is ERROR_PATH_NOT_FOUND; a disposition outside 1..5 is
  // ERROR_INVALID_PARAMETER.
  if (!fileName || !*fileName || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(!fileName || !*fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // compare also works on names shorter than four characters; the prefix is cut before the
  // volume's root is passed on.
  if (std::wstring_view(fileName).compare(0, 4, L"\\\\.\\") == 0) return win32::OpenVolume(fileName + 4);
  std::string path = win32::ToNativePath(fileName);
  struct stat st;
  // stat follows symbolic links, so `existed` describes the target; it also decides the
  // ERROR_ALREADY_EXISTS result at the end.
  bool existed = stat(path.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
    SetLastError(ERROR_ACCESS_DENIED);  // folders open only with backup semantics
    return INVALID_HANDLE_VALUE;
  }
  bool write = win32::WantsWrite(access);
  // A regular file with no write bit refuses writing access and the dispositions that empty it,
  // even for root; opening it only to read still works.
  if (existed && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0 &&
      (write || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
    SetLastError(ERROR_ACCESS_DENIED);  // the read-only attribute
    return INVALID_HANDLE_VALUE;
  }
  // Checked before open, so a refused call empties nothing.
  if (disposition == TRUNCATE_EXISTING && !write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int flags = O_CLOEXEC;
  flags |= write ? (win32::WantsRead(access) ? O_RDWR : O_WRONLY) : O_RDONLY;
  // O_APPEND is used only when appending is the sole write right; with FILE_WRITE_DATA or
  // GENERIC_WRITE the file position decides.
  if ((access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | FILE_WRITE_DATA | GENERIC_ALL))) flags |= O_APPEND;
  // OPEN_EXISTING adds nothing, so open fails with ENOENT on a missing file.
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
  }
  if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) flags |= O_DSYNC;
  // The read-only attribute matters only when open creates the file; the process umask still
  // applies.
  mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = open(path.c_str(), flags, mode);
  if (fd < 0) {
    // EEXIST here comes from CREATE_NEW's O_EXCL.
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : win32::ErrorForPath(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle =
      win32::MakeHandle(new win32::CFileObject(fd, path, (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0));
  // Windows reports an existing file that CREATE_ALWAYS/OPEN_ALWAYS opened.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  // Zeroed first so an early failure reports no bytes.
  if (read) *read = 0;
  auto* object = win32::FileFromHandle(file);
  if (!object) return FALSE;
  if (overlapped || (!buffer && toRead)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  // read may return fewer bytes than asked, so this loops; EINTR retries, and an error keeps the
  // count already read.
  while (done < toRead) {
    ssize_t n = ::read(object->Fd(), static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (read) *read = done;
      // EBADF means the handle was not opened for reading, reported as ERROR_ACCESS_DENIED.
      SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  auto* object = win32::FileFromHandle(file);
  if (!object) return FALSE;
  if (overlapped || (!buffer && toWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  // Loops until every byte is written, retrying on EINTR; on error *written holds the bytes
  // already written.
  while (done < toWrite) {
    ssize_t n = ::write(object->Fd(), static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto* object = win32::FileFromHandle(file);
  if (!object) return FALSE;
  // EINVAL, which fsync returns for descriptors that cannot be synced, counts as success.
  if ((object->IsVolume() ? syncfs(object->Fd()) : fsync(object->Fd())) != 0 && errno != EINVAL) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  auto* object = win32::FileFromHandle(file);
  if (!object) return FALSE;
  struct stat st;
  if (!size || fstat(object->Fd(), &st) != 0) {
    SetLastError(size ? Win32ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  // A size of 0x100000005 gives *sizeHigh 1 and returns 5.
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  SetLastError(ERROR_SUCCESS);  // callers tell a real 0xFFFFFFFF from failure by this
  return static_cast<DWORD>(size.QuadPart);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod) {
  auto* object = win32::FileFromHandle(file);
  if (!object) return FALSE;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // Checked before kWhence is indexed; FILE_BEGIN, FILE_CURRENT and FILE_END are 0, 1 and 2, its
  // order.
  if (moveMethod > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  off_t position = lseek(object->Fd(), static_cast<off_t>(distance.QuadPart), kWhence[moveMethod]);
  if (position < 0) {
    // Windows refuses a position before the start with ERROR_NEGATIVE_SEEK (131).
    SetLastError(errno == EINVAL ? 131u : Win32ErrorFromErrno(errno));
    return FALSE;
  }
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  LARGE_INTEGER move;
  // With distanceHigh the halves form one signed 64-bit distance (high -1, low 0xFFFFFFF0 gives
  // -16); without it the LONG is sign-extended.
  move.QuadPart = distanceHigh
                      ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                              static_cast<uint32_t>(distance))
                      : static_cast<LONGLONG>(distance);
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file, move, &position, moveMethod)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position.QuadPart) >> 32);
  // Lets a caller tell a position whose low half is 0xFFFFFFFF from INVALID_SET_FILE_POINTER's
  // failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position.QuadPart);
}

BOOL SetEndOfFile(HANDLE file) {
  auto* object = win32::FileFromHandle(file);
  if (!object) return FALSE;
  // The file ends at the current position: ftruncate shortens it, or extends it with zeros.
  off_t position = lseek(object->Fd(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(object->Fd(), position) != 0) {
    // EINVAL or EBADF means the handle is not open for writing or is no regular file.
    SetLastError(errno == EINVAL || errno == EBADF ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto* object = win32::FileFromHandle(file);
  if (!object) return FALSE;
  struct stat st;
  if (fstat(object->Fd(), &st) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  // POSIX keeps no creation time; the last status change stands in for it.
  if (creation) *creation = win32::FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  // Each time pointer is optional; a null one is skipped.
  if (lastAccess) *lastAccess = win32::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  if (lastWrite) *lastWrite = win32::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return TRUE;
}
