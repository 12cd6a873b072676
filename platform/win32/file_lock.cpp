// Byte-range locks of file handles (LockFileEx, UnlockFileEx) as open-file-description
// locks: they belong to the handle (not the process), conflict between two handles of one
// process as on Windows, and go with the handle when it closes. One difference: a handle
// that locks the same range twice holds it once here, so its first unlock frees it.
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/win32/errors.h"
#include "platform/win32/file_object.h"
#include "platform/win32/files.h"

namespace {

// The lock record of a Windows range. A range that reaches past the largest file offset
// (such as the whole-file length 0xFFFFFFFF:0xFFFFFFFF) is the range to the end of every
// file, which is also the range the private-profile writer locks.
struct flock RangeLock(short type, uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  fl.l_start = static_cast<off_t>(offset > largest ? largest : offset);
  fl.l_len = (offset > largest || length > largest - offset) ? 0 : static_cast<off_t>(length);
  return fl;
}

bool ReadRange(DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped, uint64_t& offset, uint64_t& length) {
  if (!overlapped) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  offset = (static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset;
  length = (static_cast<uint64_t>(bytesHigh) << 32) | bytesLow;
  if (length == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // Windows locks no empty range
    return false;
  }
  return true;
}

// The handle's object for the duration of a call; a waiting lock keeps it alive.
class CFileReference {
 public:
  explicit CFileReference(HANDLE file) : m_file(win32::ReferenceFileFromHandle(file)) {}
  ~CFileReference() {
    if (m_file) m_file->Release();
  }
  CFileReference(const CFileReference&) = delete;
  CFileReference& operator=(const CFileReference&) = delete;
  win32::CFileObject* operator->() const { return m_file; }
  explicit operator bool() const { return m_file != nullptr; }

 private:
  win32::CFileObject* m_file;
};

}  // namespace

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped) {
  uint64_t offset = 0, length = 0;
  if (!ReadRange(bytesLow, bytesHigh, overlapped, offset, length)) return FALSE;
  CFileReference object(file);
  if (!object) return FALSE;
  const bool exclusive = (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0;
  struct flock fl = RangeLock(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  const int command = (flags & LOCKFILE_FAIL_IMMEDIATELY) ? F_OFD_SETLK : F_OFD_SETLKW;
  while (fcntl(object->Fd(), command, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) {
      SetLastError(ERROR_LOCK_VIOLATION);
    } else if (errno == EBADF) {
      SetLastError(ERROR_ACCESS_DENIED);  // an exclusive lock through a handle without write access
    } else {
      SetLastError(Win32ErrorFromErrno(errno));
    }
    return FALSE;
  }
  object->AddLockedRange(offset, length);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL UnlockFileEx(HANDLE file, DWORD, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped) {
  uint64_t offset = 0, length = 0;
  if (!ReadRange(bytesLow, bytesHigh, overlapped, offset, length)) return FALSE;
  CFileReference object(file);
  if (!object) return FALSE;
  if (!object->RemoveLockedRange(offset, length)) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  struct flock fl = RangeLock(F_UNLCK, offset, length);
  if (fcntl(object->Fd(), F_OFD_SETLK, &fl) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
